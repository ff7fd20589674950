// Percent-decoding (see percent_decode.h).
#include "web/percent_decode.h"

#include "core/hex_digit.h"

std::size_t percent_decode(const char* segment, char* out)
{
    std::size_t n = 0;
    for (const char* c = segment; *c != '\0'; c++) {
        const int high = c[0] == '%' ? hex_digit_value(c[1]) : -1;
        const int low = high >= 0 ? hex_digit_value(c[2]) : -1;
        if (low >= 0) {
            out[n++] = static_cast<char>(high * 16 + low);
            c += 2;
        } else {
            out[n++] = *c;
        }
    }
    out[n] = '\0';
    return n;
}
