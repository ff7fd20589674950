// Fuzz target: the line framing and the command interpreter. Any bytes from
// one client, cut into the pieces a receive might deliver, are framed and
// executed against a field with the client's turtle, one other turtle and
// the field edges (and the maze, for odd first bytes); between two pieces the
// frame's simulation runs as the display runs it. Every reply must be one
// well-formed line, and the client's pending line must stay in its buffer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "app/field_source.h"
#include "core/random.h"
#include "core/world.h"
#include "fuzz/socket_pair.h"
#include "server/connections.h"
#include "server/framing.h"
#include "server/output.h"
#include "server/turtle_server.h"
#include "sim/lifecycle.h"
#include "sim/maze.h"
#include "sim/walls.h"

namespace {
constexpr int SOCKET_BUFFER = 1 << 20;

int server_end = -1;
int client_end = -1;

void open_connection()
{
    socket_pair connection = open_socket_pair(SOCKET_BUFFER);
    server_end = connection.server_end;
    client_end = connection.peer_end;
}

bool is_digits(const char* from, const char* to)
{
    if (from == to)
        return false;
    for (const char* p = from; p < to; p++)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// "[text ]OK|ERR @ tick events" of the bytes a command may carry (0x20 to
// 0x7F: a board post comes back in Q B as it was sent).
bool well_formed(const char* line, const char* end)
{
    for (const char* p = line; p < end; p++)
        if (static_cast<unsigned char>(*p) < 0x20 || static_cast<unsigned char>(*p) > 0x7F)
            return false;
    const char* at = nullptr;
    for (const char* p = line; p + 3 <= end; p++)
        if (std::memcmp(p, " @ ", 3) == 0)
            at = p;
    if (!at)
        return false;
    bool ok = at - line >= 2 && std::memcmp(at - 2, "OK", 2) == 0;
    bool err = at - line >= 3 && std::memcmp(at - 3, "ERR", 3) == 0;
    if (!ok && !err)
        return false;
    const char* numbers = at + 3;
    const char* blank = static_cast<const char*>(std::memchr(numbers, ' ', static_cast<size_t>(end - numbers)));
    return blank && is_digits(numbers, blank) && is_digits(blank + 1, end);
}

void check_replies()
{
    static char received[SOCKET_BUFFER];
    static int kept = 0;
    for (;;) {
        ssize_t n = recv(client_end, received + kept, sizeof received - static_cast<size_t>(kept), MSG_DONTWAIT);
        if (n <= 0)
            break;
        kept += static_cast<int>(n);
        char* line = received;
        char* end = received + kept;
        while (char* newline = static_cast<char*>(std::memchr(line, '\n', static_cast<size_t>(end - line)))) {
            if (!well_formed(line, newline))
                std::abort();
            line = newline + 1;
        }
        kept = static_cast<int>(end - line);
        std::memmove(received, line, static_cast<size_t>(kept));
    }
    if (kept != 0) // every reply is sent whole
        std::abort();
}

// Frames one receive as the server's passes do, a bounded share of its
// commands in each, the replies of each sent after it.
void receive(const uint8_t* bytes, int n)
{
    client& c = clients[0];
    while ((n > 0 || c.backlog) && !c.send_failed) {
        int budget = COMMANDS_PER_PASS;
        int used = feed_client_bytes(0, reinterpret_cast<const char*>(bytes), n, budget);
        output_flush(0);
        bytes += used;
        n -= used;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (server_end < 0)
        open_connection();
    if (size == 0)
        return 0;
    world_clear();
    reset_clients();
    random_seed(data[0]);
    add_boundary_walls();
    if (data[0] & 1)
        maze_generate();
    turtle_spawn(0, -1);
    tick = 40;
    client& c = clients[0];
    c.tid = turtle_spawn(0, 0);
    if (c.tid < 0)
        return 0; // no free place: the server would not have taken the client
    c.sock = server_end;
    client_count = 1;

    // The first byte sets how the rest is cut into receives.
    size_t piece = 1 + (data[0] * RECEIVE_SIZE) / 256;
    for (size_t at = 1; at < size && c.sock >= 0 && !c.send_failed; at += piece) {
        size_t n = size - at < piece ? size - at : piece;
        receive(data + at, static_cast<int>(n));
        if (c.line_len < 0 || c.line_len >= LINE_SIZE || c.line[c.line_len] != '\0')
            std::abort();
        check_replies();
        field_frame_locked(); // a frame, without drawing
        tick = tick + 1;
    }
    if (c.send_failed)
        std::abort(); // the socket buffer holds every reply of one input
    return 0;
}
