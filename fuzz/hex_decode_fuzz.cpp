// Fuzz target: the hexadecimal text decoding of N and S on any text. The
// decoded bytes must stay within their bound, hold no zero byte and end
// with one.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "server/command_words.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    char text[4 * COMMAND_SIZE];
    size_t n = size < sizeof text - 1 ? size : sizeof text - 1;
    std::memcpy(text, data, n);
    text[n] = '\0';
    char out[DECODED_MAX + 1];
    int len = hex_decode(text, out);
    if (len < 0 || len > DECODED_MAX || out[len] != '\0' ||
        std::memchr(out, '\0', static_cast<size_t>(len)) != nullptr)
        std::abort();
    return 0;
}
