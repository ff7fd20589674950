// Percent-decoding (see percent_decode.h).
#include "web/percent_decode.h"

#include "core/hex_digit.h"

namespace {

bool unreserved(int byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

std::size_t decode(const char* segment, char* out, bool unreserved_only)
{
    std::size_t n = 0;
    for (const char* c = segment; *c != '\0'; c++) {
        const int high = c[0] == '%' ? hex_digit_value(c[1]) : -1;
        const int low = high >= 0 ? hex_digit_value(c[2]) : -1;
        const int byte = low >= 0 ? high * 16 + low : -1;
        if (byte >= 0 && (!unreserved_only || unreserved(byte))) {
            out[n++] = static_cast<char>(byte);
            c += 2;
        } else {
            out[n++] = *c;
        }
    }
    out[n] = '\0';
    return n;
}

} // namespace

std::size_t percent_decode(const char* segment, char* out)
{
    return decode(segment, out, false);
}

void percent_decode_unreserved(const char* segment, char* out)
{
    decode(segment, out, true);
}
