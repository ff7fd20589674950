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

// Whether the pending bytes hold a command character after any leading blanks
// (an all-blank or all-dropped line is no command and gets no reply).
bool holds_command(const client& cl)
{
    for (int i = 0; i < cl.line_len; i++) {
        unsigned char b = static_cast<unsigned char>(cl.line[i]);
        if (is_command_char(b) && b != ' ')
            return true;
    }
    return false;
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
        int room = LINE_SIZE - 1 - cl.line_len;
        int take = n < room ? n : room;
        std::memcpy(cl.line + cl.line_len, data, static_cast<size_t>(take));
        cl.line_len += take;
        cl.line[cl.line_len] = '\0';
        data += take;
        n -= take;
        frame_lines(c);
        if (cl.line_len == LINE_SIZE - 1) {
            // The buffer is full and holds no terminator: the command is too long.
            cl.overlong = holds_command(cl);
            cl.line_len = 0;
            cl.line[0] = '\0';
            if (!cl.overlong) {
                // Only blanks and dropped bytes so far: nothing to answer, but the
                // rest of this line must still be ignored up to its terminator.
                int used = 0;
                while (used < n && !is_terminator(static_cast<unsigned char>(data[used])))
                    used++;
                data += used;
                n -= used;
            }
        }
    }
}

void frame_lines(int c)
{
    client& cl = clients[c];
    char command[COMMAND_SIZE];
    int command_len = 0;
    int consumed = 0;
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
            consumed = i + 1;
            command_len = 0;
        }
    }
    int remaining = cl.line_len - consumed;
    std::memmove(cl.line, cl.line + consumed, static_cast<size_t>(remaining));
    cl.line_len = remaining;
    cl.line[remaining] = '\0';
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
