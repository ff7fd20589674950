// Word splitting and hex decoding (see command_words.h).
#include "server/command_words.h"

#include <cstring>

#include "core/hex_digit.h"

namespace {
// A character that is not a hex digit counts as 0.
int hex_value(char ch)
{
    const int v = hex_digit_value(ch);
    return v < 0 ? 0 : v;
}
} // namespace

int hex_decode(const char* text, char* out)
{
    int len = 0;
    int steps = 0;
    const char* p = text;
    // Blanks use up steps too, so the limit bounds the text read as well as the bytes written.
    while (*p && steps < DECODED_MAX) {
        steps++;
        if (*p == ' ') {
            p++;
            continue;
        }
        int high = hex_value(p[0]);
        // An odd last digit is the high half of its byte: "414" gives 0x41, then 0x40.
        int low = p[1] ? hex_value(p[1]) : 0;
        char byte = static_cast<char>(high * 16 + low);
        if (byte != 0)
            out[len++] = byte;
        if (!p[1])
            break;
        p += 2;
    }
    out[len] = '\0';
    return len;
}

void split_words(const char* command, int count, bool skip_rest_blanks, command_words& out)
{
    const char* p = command;
    for (int w = 0; w < 4; w++)
        out.word[w][0] = '\0';
    // Word 0 is the command word, so count 1 splits "F 10 x" into "F" and "10", leaving " x" as
    // the rest.
    for (int w = 0; w <= count && w < 4; w++) {
        while (*p == ' ')
            p++;
        int len = 0;
        while (*p && *p != ' ')
            out.word[w][len++] = *p++;
        out.word[w][len] = '\0';
    }
    if (skip_rest_blanks)
        while (*p == ' ')
            p++;
    // The command must be shorter than COMMAND_SIZE: no copy here checks a length.
    std::strcpy(out.rest, p);
}
