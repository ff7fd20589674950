// Wrong secrets counted per address (the class code, the teacher's token):
// past `allowed` of them within `window` seconds an address is barred until
// its window ends. A fixed table of the addresses seen lately; when it is
// full, the one whose window began first gives way. Not locked: each user
// keeps its own table under a lock of its own.
#pragma once

#include <array>
#include <cstdint>

class address_strikes {
public:
    address_strikes(int allowed, double window) : allowed(allowed), window(window) {}

    // One more wrong secret from `address` (IPv4, network order) at `now`;
    // the count in its window, this one included.
    int note(uint32_t address, double now);
    // Whether `address` has used up its allowance at `now`.
    bool barred(uint32_t address, double now) const;
    void clear() { table.fill({}); }

private:
    struct entry {
        uint32_t address = 0;
        double since = 0; // the start of its window
        int count = 0;    // 0: a free entry
    };
    static constexpr int ADDRESSES = 64;
    const int allowed;
    const double window;
    std::array<entry, ADDRESSES> table{};
};
