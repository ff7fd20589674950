// Fuzz target: HTTP request handling with the viewer's routing and the JSON
// documents. The input's first byte gives the length of a turtle name taken
// from the bytes after it (any bytes, as N may set them); the rest is what a
// browser sends, fed to a connection's request buffer in reads of the sizes a
// socket might deliver; every whole request is answered and each answer goes
// over a socket pair. A response must be a status line, headers and, where it
// says Content-Length, exactly that many body bytes; every JSON body must be
// well-formed JSON in valid UTF-8.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/socket.h>

#include "core/random.h"
#include "core/world.h"
#include "fuzz/socket_pair.h"
#include "sim/coins.h"
#include "sim/lifecycle.h"
#include "sim/walls.h"
#include "web/http_server.h"
#include "web/routing.h"

namespace {
constexpr int SOCKET_BUFFER = 4 << 20;
constexpr int NAMED_TURTLES = 3;

int server_end = -1;
int browser_end = -1;

void open_connection()
{
    socket_pair connection = open_socket_pair(SOCKET_BUFFER);
    server_end = connection.server_end;
    browser_end = connection.peer_end;
}

std::string take_response()
{
    std::string out;
    char buf[65536];
    for (;;) {
        ssize_t n = recv(browser_end, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0)
            return out;
        out.append(buf, static_cast<size_t>(n));
    }
}

// A strict reader of one JSON text: RFC 8259's grammar, strings in UTF-8.
struct json_reader {
    const char* p;
    const char* end;
    int depth = 0;

    void blanks()
    {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
            p++;
    }
    bool eat(char c)
    {
        blanks();
        if (p < end && *p == c) {
            p++;
            return true;
        }
        return false;
    }
    bool literal(const char* word)
    {
        size_t n = std::strlen(word);
        if (static_cast<size_t>(end - p) < n || std::memcmp(p, word, n) != 0)
            return false;
        p += n;
        return true;
    }
    bool digits()
    {
        const char* start = p;
        while (p < end && *p >= '0' && *p <= '9')
            p++;
        return p > start;
    }
    bool number()
    {
        if (p < end && *p == '-')
            p++;
        if (p < end && *p == '0')
            p++;
        else if (!digits())
            return false;
        if (p < end && *p == '.' && (++p, !digits()))
            return false;
        if (p < end && (*p == 'e' || *p == 'E')) {
            p++;
            if (p < end && (*p == '+' || *p == '-'))
                p++;
            if (!digits())
                return false;
        }
        return true;
    }
    bool utf8_sequence()
    {
        unsigned char b = static_cast<unsigned char>(*p);
        int more = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
        if (more < 0 || end - p <= more)
            return false;
        for (int k = 1; k <= more; k++)
            if ((static_cast<unsigned char>(p[k]) & 0xC0) != 0x80)
                return false;
        p += more + 1;
        return true;
    }
    bool string()
    {
        if (!eat('"'))
            return false;
        while (p < end && *p != '"') {
            unsigned char b = static_cast<unsigned char>(*p);
            if (b < 0x20)
                return false;
            if (b >= 0x80) {
                if (!utf8_sequence())
                    return false;
                continue;
            }
            if (b == '\\') {
                p++;
                if (p >= end)
                    return false;
                if (*p == 'u') {
                    for (int k = 1; k <= 4; k++)
                        if (p + k >= end || !std::isxdigit(static_cast<unsigned char>(p[k])))
                            return false;
                    p += 4;
                } else if (!std::strchr("\"\\/bfnrt", *p)) {
                    return false;
                }
            }
            p++;
        }
        return eat('"');
    }
    bool value()
    {
        if (++depth > 64)
            return false;
        blanks();
        bool ok;
        if (p >= end)
            ok = false;
        else if (*p == '{')
            ok = members('}', true);
        else if (*p == '[')
            ok = members(']', false);
        else if (*p == '"')
            ok = string();
        else if (*p == 't')
            ok = literal("true");
        else if (*p == 'f')
            ok = literal("false");
        else if (*p == 'n')
            ok = literal("null");
        else
            ok = number();
        depth--;
        return ok;
    }
    bool members(char close, bool named)
    {
        p++;
        if (eat(close))
            return true;
        do {
            if (named && (!string() || !eat(':')))
                return false;
            if (!value())
                return false;
        } while (eat(','));
        return eat(close);
    }
    bool whole()
    {
        bool ok = value();
        blanks();
        return ok && p == end;
    }
};

bool valid_json(const std::string& body)
{
    json_reader r{body.data(), body.data() + body.size()};
    return r.whole();
}

// The header block, then exactly Content-Length body bytes, or none at all
// where the response has no Content-Length (HEAD, POST).
void check_response(const std::string& response)
{
    if (response.empty())
        return; // refused without a response
    if (response.size() < 13 || response.rfind("HTTP/1.1 ", 0) != 0 || !std::isdigit(response[9]) ||
        !std::isdigit(response[10]) || !std::isdigit(response[11]) || response[12] != ' ')
        std::abort();
    size_t head_end = response.find("\r\n\r\n");
    if (head_end == std::string::npos)
        std::abort();
    std::string head = response.substr(0, head_end + 2);
    std::string body = response.substr(head_end + 4);
    size_t length_at = head.find("\r\nContent-Length: ");
    if (length_at == std::string::npos) {
        if (!body.empty())
            std::abort();
        return;
    }
    if (std::strtoul(head.c_str() + length_at + 18, nullptr, 10) != body.size())
        std::abort();
    if (head.find("\r\nContent-Type: application/json\r\n") != std::string::npos && !valid_json(body))
        std::abort();
}

void set_up_field(const uint8_t* name, size_t name_len)
{
    world_clear();
    random_seed(1);
    add_boundary_walls();
    coins_reset();
    for (int k = 0; k < NAMED_TURTLES; k++) {
        int tid = turtle_spawn(0, -1);
        if (tid < 0)
            continue;
        size_t n = name_len < NAME_SIZE - 1 ? name_len : NAME_SIZE - 1;
        std::memcpy(turtles[tid].name, name, n);
        turtles[tid].name[n] = '\0';
        coin_place_random();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (server_end < 0)
        open_connection();
    if (size == 0)
        return 0;
    size_t name_len = data[0] % 64;
    if (name_len > size - 1)
        name_len = size - 1;
    set_up_field(data + 1, name_len);
    const char* request = reinterpret_cast<const char*>(data + 1 + name_len);
    size_t request_len = size - 1 - name_len;
    if (request_len == 0)
        return 0;
    // The name's length also sets the size of the reads, from 1 byte up.
    const size_t piece = 1 + (data[0] * HTTP_REQUEST_MAX) / 256;
    http_request_buffer in;
    http_turn turn = http_turn::waiting;
    for (size_t at = 0; at < request_len && (turn == http_turn::waiting || turn == http_turn::answered);) {
        const size_t n = std::min({piece, request_len - at, in.room()});
        std::memcpy(in.space(), request + at, n);
        in.received(n);
        at += n;
        do {
            http_output out;
            turn = answer_next(in, route_request, out, server_end);
            if (!send_output(server_end, out) || out.pending())
                std::abort(); // the socket pair has room for every response
            check_response(take_response());
        } while (turn == http_turn::answered);
    }
    return 0;
}
