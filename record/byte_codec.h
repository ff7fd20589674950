// The bytes of a recording: little-endian numbers, variable-length integers
// (seven bits a byte, the low bits first; signed ones zigzagged so that small
// negative numbers stay short), doubles as their eight bytes, and strings as
// a length and their bytes. The writer appends to a growing buffer, which is
// reused from frame to frame; the reader walks a span and reports, rather
// than overruns, a record that ends too soon.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class byte_writer {
public:
    explicit byte_writer(std::vector<uint8_t>& out) : bytes(out) {}

    void u8(uint8_t v) { bytes.push_back(v); }
    void uvar(uint64_t v);
    void svar(int64_t v) { uvar((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    void f64(double v);
    void text(const char* s);
    size_t size() const { return bytes.size(); }

private:
    std::vector<uint8_t>& bytes;
};

class byte_reader {
public:
    byte_reader(const uint8_t* data, size_t length) : at(data), end(data + length) {}

    uint8_t u8();
    uint64_t uvar();
    int64_t svar()
    {
        const uint64_t v = uvar();
        return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
    }
    double f64();
    // A string into a buffer of `size` bytes, cut to fit and zero-terminated.
    void text(char* out, size_t size);
    // False once a read went past the end; every read after that gives 0.
    bool ok() const { return good; }
    bool done() const { return at == end; }
    const uint8_t* position() const { return at; }

private:
    const uint8_t* at;
    const uint8_t* end;
    bool good = true;
};
