// Line framing (see framing.h).
#include "server/framing.h"

#include <cstring>

#include "core/settings.h"
#include "server/clients.h"
#include "server/command_words.h"
#include "server/commands.h"
#include "server/replies.h"

namespace {
// Interprets one command for client `c` (null: an overlong one, refused) and
// answers it, taking one off the budget. In lockstep a paced command ends the
// client's part of the turn: what it sent after it waits for the next turn,
// so a client that floods still moves once a frame.
void run_command(int c, const char* command, int& budget)
{
    send_reply(c, command ? interpret_command(command, c) : -1);
    budget--;
    if (settings.lockstep && clients[c].frame_wait > 0)
        budget = 0;
}

// No more of the client's commands run in this turn: it is to be dropped or closed.
bool turn_over(const client& cl)
{
    return cl.send_failed || cl.close_after_turn;
}

bool is_command_char(unsigned char b)
{
    return b >= 0x20 && b <= 0x7F && b != ';';
}

bool is_terminator(unsigned char b)
{
    return b == '\n' || b == ';';
}

// Skips bytes of a discarded overlong command up to its terminator, which is
// answered with ERR. Returns how many bytes of `data` were used.
int skip_overlong(int c, const char* data, int n, int& budget)
{
    client& cl = clients[c];
    for (int i = 0; i < n; i++) {
        if (is_terminator(static_cast<unsigned char>(data[i]))) {
            cl.overlong = 0;
            run_command(c, nullptr, budget);
            return i + 1;
        }
    }
    return n;
}

// The line is one unfinished command of 511 characters (the framing keeps
// nothing else): its next byte ends it, is dropped, or makes it too long.
// Returns how many bytes of `data` were used.
int end_full_line(int c, unsigned char next, int& budget)
{
    client& cl = clients[c];
    if (is_command_char(next)) {
        cl.overlong = 1;
        cl.line_len = 0;
        cl.line[0] = '\0';
        return 0;
    }
    if (is_terminator(next)) {
        run_command(c, cl.line, budget);
        cl.line_len = 0;
        cl.line[0] = '\0';
    }
    return 1;
}

// Interprets and answers the complete commands in client `c`'s line, at most
// `budget` of them, and keeps the rest: the characters of the unfinished
// command, or when the budget ran out the bytes after the last command run.
void frame_lines(int c, int& budget)
{
    client& cl = clients[c];
    char command[COMMAND_SIZE];
    int command_len = 0;
    cl.backlog = 0;
    for (int i = 0; i < cl.line_len && !turn_over(cl); i++) {
        unsigned char b = static_cast<unsigned char>(cl.line[i]);
        if (is_command_char(b)) {
            if (b == ' ' && command_len == 0)
                continue;
            command[command_len++] = static_cast<char>(b);
            continue;
        }
        if (!is_terminator(b) || command_len == 0)
            continue;
        command[command_len] = '\0';
        run_command(c, command, budget);
        command_len = 0;
        if (budget == 0 && i + 1 < cl.line_len) {
            // The rest waits as it came; the next scan starts on it afresh.
            cl.line_len -= i + 1;
            std::memmove(cl.line, cl.line + i + 1, static_cast<size_t>(cl.line_len));
            cl.line[cl.line_len] = '\0';
            cl.backlog = 1;
            return;
        }
    }
    // Keep only the characters of the unfinished command: scanning them again
    // builds the same command as the raw rest would, and blank lines or dropped
    // bytes cannot fill the line and push a short command out.
    std::memcpy(cl.line, command, static_cast<size_t>(command_len));
    cl.line_len = command_len;
    cl.line[command_len] = '\0';
}
} // namespace

int feed_client_bytes(int c, const char* data, int n, int& budget)
{
    client& cl = clients[c];
    if (cl.backlog)
        frame_lines(c, budget);
    int used = 0;
    while (used < n && budget > 0 && !cl.backlog && !turn_over(cl)) {
        if (cl.overlong) {
            used += skip_overlong(c, data + used, n - used, budget);
            continue;
        }
        if (cl.line_len == LINE_SIZE - 1) {
            used += end_full_line(c, static_cast<unsigned char>(data[used]), budget);
            continue;
        }
        int room = LINE_SIZE - 1 - cl.line_len;
        int take = n - used < room ? n - used : room;
        std::memcpy(cl.line + cl.line_len, data + used, static_cast<size_t>(take));
        cl.line_len += take;
        cl.line[cl.line_len] = '\0';
        used += take;
        frame_lines(c, budget);
    }
    return used;
}
