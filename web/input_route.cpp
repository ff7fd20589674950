// Events from a program's viewer page (see input_route.h). A body is taken
// only as one of the lines the page sends, written again here, so nothing of
// the request reaches the program but checked numbers and a key's name:
//   click X Y BUTTON | drag X Y BUTTON | release X Y BUTTON   (field units, button 1 to 3)
//   keydown NAME | keyup NAME                                 (letters, digits, _; 1 to 16)
#include "web/input_route.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/log.h"
#include "core/world_lock.h"
#include "server/input_events.h"

namespace {

constexpr double FARTHEST = 100000.0;  // a click further off the field than this is no click
constexpr std::size_t KEY_NAME_MAX = 16;
constexpr std::size_t BODY_MAX = 128;

log_limit wrong_secrets;

document answer(int status)
{
    document d = owned_document(doc_kind::json, status == 200 ? "{\"ok\":true}" : "{\"ok\":false}");
    d.status = status;
    d.answers_post = true;
    return d;
}

bool read_number(const char*& p, double& out)
{
    char* end = nullptr;
    out = std::strtod(p, &end);
    if (end == p || !std::isfinite(out) || std::fabs(out) > FARTHEST)
        return false;
    p = end;
    return true;
}

// The pointer event "WORD X Y BUTTON" after its word, written again in `out`.
bool pointer_event(const char* word, const char* p, char (&out)[INPUT_TEXT_SIZE])
{
    double x = 0, y = 0;
    if (!read_number(p, x) || !read_number(p, y))
        return false;
    while (*p == ' ')
        p++;
    if (p[0] < '1' || p[0] > '3' || p[1] != '\0')
        return false;
    std::snprintf(out, sizeof out, "%s %.3f %.3f %c", word, x, y, p[0]);
    return true;
}

bool key_event(const char* word, const char* name, char (&out)[INPUT_TEXT_SIZE])
{
    const std::size_t n = std::strlen(name);
    if (n == 0 || n > KEY_NAME_MAX)
        return false;
    for (const char* c = name; *c != '\0'; c++)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '_'))
            return false;
    std::snprintf(out, sizeof out, "%s %s", word, name);
    return true;
}

bool checked_event(std::string_view body, char (&out)[INPUT_TEXT_SIZE])
{
    const std::string_view line = body.substr(0, body.find_first_of(std::string_view("\r\n\0", 3)));
    if (line.size() > BODY_MAX)
        return false;
    const std::string text(line);
    const std::size_t blank = text.find(' ');
    if (blank == std::string::npos)
        return false;
    const std::string word = text.substr(0, blank);
    const char* rest = text.c_str() + blank + 1;
    if (word == "click" || word == "drag" || word == "release")
        return pointer_event(word.c_str(), rest, out);
    if (word == "keydown" || word == "keyup")
        return key_event(word.c_str(), rest, out);
    return false;
}

} // namespace

document input_post(const http_request& request, const char* secret)
{
    char event_text[INPUT_TEXT_SIZE];
    if (!checked_event(request.body, event_text))
        return answer(400);
    world_guard guard(world_lock);
    const int c = input_box_of(secret);
    if (c < 0) {
        log_limited(wrong_secrets, "input: an event for a page whose secret no client has\n");
        return answer(403);
    }
    input_box_put(c, event_text);
    return answer(200);
}
