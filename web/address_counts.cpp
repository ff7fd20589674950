// Connections per address (see address_counts.h).
#include "web/address_counts.h"

bool address_counts::take(uint32_t address)
{
    if (address == 0)
        return true;
    std::lock_guard<std::mutex> guard(lock);
    int& n = held[address];
    if (n >= most)
        return false;
    n++;
    return true;
}

void address_counts::give(uint32_t address)
{
    if (address == 0)
        return;
    std::lock_guard<std::mutex> guard(lock);
    const auto it = held.find(address);
    if (it != held.end() && --it->second <= 0)
        held.erase(it);
}
