/*
 * Scans the whole table for an address and counts it afresh once its window has ended; the scan in
 * note also picks the entry a new address will take.
 */
#include "core/address_strikes.h"

int address_strikes::note(uint32_t address, double now)
{
    entry* oldest = &table[0];
    for (entry& e : table) {
        if (e.count > 0 && e.address == address) {
            if (now - e.since >= window)
                e = {address, now, 0};
            return ++e.count;
        }
        // Once a free entry is picked, no used one replaces it.
        if (e.count == 0 || (oldest->count > 0 && e.since < oldest->since))
            oldest = &e;
    }
    *oldest = {address, now, 1};
    return 1;
}

bool address_strikes::barred(uint32_t address, double now) const
{
    for (const entry& e : table)
        if (e.count >= allowed && e.address == address && now - e.since < window)
            return true;
    return false;
}
