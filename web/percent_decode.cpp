// Percent-decoding (see percent_decode.h).
#include "web/percent_decode.h"

namespace {

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::size_t percent_decode(const char* segment, char* out)
{
    std::size_t n = 0;
    for (const char* c = segment; *c != '\0'; c++) {
        const int high = c[0] == '%' ? hex_value(c[1]) : -1;
        const int low = high >= 0 ? hex_value(c[2]) : -1;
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
