// The teacher page (see teach_page.h).
#include "web/teach_page.h"

#include "core/address_strikes.h"
#include "core/log.h"
#include "core/signals.h"
#include "core/steady_seconds.h"
#include "core/teacher_token.h"
#include "server/teacher_commands.h"
#include "web/request_origin.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

std::string_view teach_page_file(int k); // embedded by web/embed.cmake

namespace {

constexpr std::string_view BEARER = "Bearer ";
constexpr std::size_t COMMAND_MAX = 4096;
// A stop is answered before the program ends, so that the page hears it.
constexpr std::chrono::milliseconds STOP_DELAY{300};

constexpr std::string_view NO_TOKEN =
    "{\"ok\":false,\"token_configured\":false,\"error\":\"no teacher token is set: start quorvane with --class "
    "(it makes one; quorvane ctl token shows it) or with --teacher-token-file FILE\"}";
constexpr std::string_view WRONG_TOKEN = "{\"ok\":false,\"token_configured\":true,\"error\":\"wrong token\"}";
constexpr std::string_view NO_COMMAND = "{\"ok\":false,\"error\":\"the body must be one command line\"}";

std::mutex rate_lock;
address_strikes wrong_tokens(WRONG_TOKENS_ALLOWED, WRONG_TOKEN_WINDOW); // under rate_lock
log_limit wrong_lines, barred_lines;

document answer(int status, std::string json)
{
    document d = owned_document(doc_kind::json, std::move(json));
    d.status = status;
    d.answers_post = true;
    return d;
}

// The address the request came from: the peer, or, behind a trusted proxy,
// the first address the proxy forwarded.
uint32_t asker_address(const http_request& request)
{
    return request_origin(peer_address(request.sock), request.forwarded_for);
}

std::string dotted(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = "?";
    in_addr a{address};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

bool barred(uint32_t address, double now)
{
    std::lock_guard<std::mutex> hold(rate_lock);
    return wrong_tokens.barred(address, now);
}

void note_wrong_token(uint32_t address, double now)
{
    const std::string who = dotted(address);
    log_limited(wrong_lines, "teach: wrong teacher token from %s\n", who.c_str());
    std::lock_guard<std::mutex> hold(rate_lock);
    if (wrong_tokens.note(address, now) == WRONG_TOKENS_ALLOWED)
        log_limited(barred_lines, "teach: %s sent %d wrong tokens; refused for %.0f s\n", who.c_str(),
                    WRONG_TOKENS_ALLOWED, WRONG_TOKEN_WINDOW);
}

void stop_soon()
{
    try {
        std::thread([] {
            std::this_thread::sleep_for(STOP_DELAY);
            signal_program_end();
        }).detach();
    } catch (const std::system_error&) {
        signal_program_end();
    }
}

} // namespace

document teach_page()
{
    return embedded_document(doc_kind::html, teach_page_file(0));
}

document teach_command(const http_request& request)
{
    if (teacher_token().empty())
        return answer(403, std::string(NO_TOKEN));
    const double now = steady_seconds();
    const uint32_t address = asker_address(request);
    if (barred(address, now))
        return answer(403, std::string(WRONG_TOKEN));
    const std::string_view given = request.authorization ? std::string_view(request.authorization) : "";
    if (given.substr(0, BEARER.size()) != BEARER || !teacher_token_matches(given.substr(BEARER.size()))) {
        // A page that has not asked for the token yet sends none: not a guess.
        if (request.authorization)
            note_wrong_token(address, now);
        return answer(403, std::string(WRONG_TOKEN));
    }
    // The framing has cut the body's lines too: the command is its first.
    const std::string_view line = request.body.substr(0, request.body.find_first_of(std::string_view("\n\0", 2)));
    if (line.empty() || line.size() > COMMAND_MAX)
        return answer(400, std::string(NO_COMMAND));
    const std::string who = dotted(address) + " on the teacher page";
    teacher_reply reply = teacher_command(line, teacher_channel::teacher_page, who.c_str());
    if (reply.stop_after)
        stop_soon();
    return answer(200, std::move(reply.json));
}
