// How many browser connections each address holds, against the most one
// address may hold (--max-browsers-per-address), so that one computer cannot
// take every place of the web ports. Addresses are IPv4 in network order; 0
// (a connection of no address, as a socket pair's) is never counted. Any
// thread; its own lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>

class address_counts {
public:
    explicit address_counts(int most_per_address) : most(most_per_address) {}

    // One more connection for `address`; false when it holds the most already.
    bool take(uint32_t address);
    // One of its connections has closed.
    void give(uint32_t address);

    int limit() const { return most; }

private:
    const int most;
    std::mutex lock;
    std::unordered_map<uint32_t, int> held; // under `lock`; no entry for none
};
