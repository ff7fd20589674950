// UTF-8 checks and the conversion for the window's labels (see utf8.h).
#include "core/utf8.h"

#include <cstdint>

namespace {

constexpr uint32_t LATIN1_FIRST_LETTER = 0xA0; // U+0080 .. U+009F are controls
constexpr uint32_t LATIN1_LAST = 0xFF;

// The code point of the well-formed sequence of length n at s.
uint32_t code_point(const unsigned char* s, std::size_t n)
{
    static constexpr unsigned char LEAD_BITS[] = {0, 0, 0x1F, 0x0F, 0x07};
    uint32_t c = s[0] & LEAD_BITS[n];
    for (std::size_t k = 1; k < n; k++)
        c = (c << 6) | (s[k] & 0x3F);
    return c;
}

} // namespace

std::size_t utf8_sequence_length(std::string_view text, std::size_t i)
{
    unsigned char b = static_cast<unsigned char>(text[i]);
    std::size_t n;
    unsigned char low = 0x80, high = 0xBF; // range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0)
            low = 0xA0; // no overlong forms
        if (b == 0xED)
            high = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0)
            low = 0x90;
        if (b == 0xF4)
            high = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (i + n > text.size())
        return 0;
    for (std::size_t k = 1; k < n; k++) {
        unsigned char c = static_cast<unsigned char>(text[i + k]);
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
            return 0;
    }
    return n;
}

void utf8_to_latin1(std::string_view all, char* out)
{
    std::size_t w = 0;
    for (std::size_t i = 0; i < all.size();) {
        const unsigned char b = static_cast<unsigned char>(all[i]);
        if (b < 0x80) {
            out[w++] = static_cast<char>(b);
            i++;
            continue;
        }
        const std::size_t n = utf8_sequence_length(all, i);
        const uint32_t c = n > 0 ? code_point(reinterpret_cast<const unsigned char*>(all.data() + i), n) : 0;
        out[w++] = c >= LATIN1_FIRST_LETTER && c <= LATIN1_LAST ? static_cast<char>(c) : '?';
        i += n > 0 ? n : 1;
    }
    out[w] = '\0';
}
