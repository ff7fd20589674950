// Recording bytes (see byte_codec.h).
#include "record/byte_codec.h"

#include <cstring>

// Writes and reads numbers and text as bytes that do not depend on the machine's byte order.
// Integers go out seven bits at a time, lowest first, with the top bit marking that more follow:
// 300 becomes 0xAC 0x02. Reads must follow the order of the writes. A failed read clears good,
// which no read here sets again, so a caller can check it once after several reads.
void byte_writer::uvar(uint64_t v)
{
    while (v >= 0x80) {
        bytes.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    bytes.push_back(static_cast<uint8_t>(v));
}

void byte_writer::f64(double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 8; i++)
        bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

void byte_writer::text(const char* s)
{
    const size_t n = std::strlen(s);
    uvar(n);
    bytes.insert(bytes.end(), s, s + n);
}

uint8_t byte_reader::u8()
{
    if (at == end) {
        good = false;
        return 0;
    }
    return *at++;
}

uint64_t byte_reader::uvar()
{
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        const uint8_t b = u8();
        v |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80))
            return good ? v : 0;
    }
    good = false; // more than ten bytes: not a number of ours
    return 0;
}

double byte_reader::f64()
{
    if (end - at < 8) {
        good = false;
        at = end;
        return 0;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 8; i++)
        bits |= static_cast<uint64_t>(at[i]) << (8 * i);
    at += 8;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void byte_reader::text(char* out, size_t size)
{
    const uint64_t n = uvar();
    if (!good || n > static_cast<uint64_t>(end - at)) {
        good = false;
        at = end;
        out[0] = '\0';
        return;
    }
    // Expects size to be at least 1. Text too long for the buffer is cut, yet all n bytes are
    // skipped so the next read starts in the right place.
    const size_t kept = n < size ? static_cast<size_t>(n) : size - 1;
    std::memcpy(out, at, kept);
    out[kept] = '\0';
    at += n;
}
