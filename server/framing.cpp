#include "server/framing.h"

#include <cstring>

#include "server/commands.h"
#include "server/connections.h"
#include "server/replies.h"

namespace {
bool is_command_char(unsigned char b)
{
    return b >= 0x20 && b <= 0x7F && b != ';';
}

bool is_terminator(unsigned char b)
{
    return b == '\n' || b == ';';
}

int hex_value(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return 0;
}

// Skips bytes of a discarded overlong command up to its terminator, which is
// answered with ERR. Returns how many bytes of `data` were used.
int skip_overlong(int c, const char* data, int n)
{
    client& cl = clients[c];
    for (int i = 0; i < n; i++) {
        if (is_terminator(static_cast<unsigned char>(data[i]))) {
            cl.overlong = 0;
            send_reply(c, -1);
            return i + 1;
        }
    }
    return n;
}
} // namespace

void feed_client_bytes(int c, const char* data, int n)
{
    client& cl = clients[c];
    while (n > 0 && !cl.send_failed) {
        if (cl.overlong) {
            int used = skip_overlong(c, data, n);
            data += used;
            n -= used;
            continue;
        }
        if (cl.line_len == LINE_SIZE - 1) {
            // The line is one unfinished command of 511 characters (the framing
            // keeps nothing else): the next byte ends it, is dropped, or makes
            // it too long.
            unsigned char b = static_cast<unsigned char>(*data);
            if (is_command_char(b)) {
                cl.overlong = 1;
                cl.line_len = 0;
                cl.line[0] = '\0';
                continue;
            }
            data++;
            n--;
            if (is_terminator(b)) {
                send_reply(c, interpret_command(cl.line, c));
                cl.line_len = 0;
                cl.line[0] = '\0';
            }
            continue;
        }
        int room = LINE_SIZE - 1 - cl.line_len;
        int take = n < room ? n : room;
        std::memcpy(cl.line + cl.line_len, data, static_cast<size_t>(take));
        cl.line_len += take;
        cl.line[cl.line_len] = '\0';
        data += take;
        n -= take;
        frame_lines(c);
    }
}

void frame_lines(int c)
{
    client& cl = clients[c];
    char command[COMMAND_SIZE];
    int command_len = 0;
    for (int i = 0; i < cl.line_len && !cl.send_failed; i++) {
        unsigned char b = static_cast<unsigned char>(cl.line[i]);
        if (is_command_char(b)) {
            if (b == ' ' && command_len == 0)
                continue;
            command[command_len++] = static_cast<char>(b);
            continue;
        }
        if (is_terminator(b) && command_len > 0) {
            command[command_len] = '\0';
            send_reply(c, interpret_command(command, c));
            command_len = 0;
        }
    }
    // Keep only the characters of the unfinished command: scanning them again
    // builds the same command as the raw rest would, and blank lines or dropped
    // bytes cannot fill the line and push a short command out.
    std::memcpy(cl.line, command, static_cast<size_t>(command_len));
    cl.line_len = command_len;
    cl.line[command_len] = '\0';
}

int hex_decode(const char* text, char* out)
{
    int len = 0;
    int steps = 0;
    const char* p = text;
    while (*p && steps < DECODED_MAX) {
        steps++;
        if (*p == ' ') {
            p++;
            continue;
        }
        int high = hex_value(p[0]);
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
    std::strcpy(out.rest, p);
}
