// A connection's unanswered requests (see http_request_buffer.h). The end of
// a head is looked for once per byte, however the bytes trickle in.
#include "web/http_request_buffer.h"

#include "core/text_nocase.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {
constexpr const char* CONTENT_LENGTH = "content-length:";
} // namespace

bool content_length_number(const char* at, const char* end, std::size_t& out)
{
    while (at < end && (*at == ' ' || *at == '\t'))
        at++;
    std::size_t n = 0;
    const char* first = at;
    for (; at < end && *at >= '0' && *at <= '9'; at++) {
        const auto digit = static_cast<std::size_t>(*at - '0');
        if (n > (std::numeric_limits<std::size_t>::max() - digit) / 10)
            return false;
        n = n * 10 + digit;
    }
    const char* digits_end = at;
    while (at < end && (*at == ' ' || *at == '\t' || *at == '\r'))
        at++;
    out = n;
    return digits_end > first && at == end;
}

std::size_t announced_body(const char* head, std::size_t length)
{
    std::size_t body = 0;
    const std::size_t name = std::strlen(CONTENT_LENGTH);
    for (const char* line = head; line < head + length;) {
        const char* end = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(head + length - line)));
        if (!end)
            break;
        std::size_t value = 0;
        if (line != head && static_cast<std::size_t>(end - line) > name && prefix_equal_nocase(line, CONTENT_LENGTH, name))
            body = content_length_number(line + name, end, value) ? value : 0;
        line = end + 1;
    }
    return body;
}

void http_request_buffer::received(std::size_t n)
{
    used += n;
    // A body still coming: `used` was 0 before this read.
    const std::size_t body = std::min(body_left, used);
    body_left -= body;
    drop_front(body);
}

http_request_buffer::front http_request_buffer::look(request_extent& at)
{
    // A head ends at a line feed followed by an empty line ("\n" or "\r\n").
    for (; scanned < used; scanned++) {
        if (bytes[scanned] != '\n')
            continue;
        const std::size_t next = scanned + 1;
        const std::size_t after = next < used && bytes[next] == '\r' ? next + 1 : next;
        if (after >= used)
            break; // what follows the line feed has not come yet
        if (bytes[after] != '\n')
            continue;
        at.head = after + 1;
        at.body = announced_body(bytes.data(), at.head);
        at.body_here = std::min(at.body, HTTP_REQUEST_MAX - at.head);
        return used >= at.head + at.body_here ? front::request : front::partial;
    }
    if (used < HTTP_REQUEST_MAX)
        return front::partial;
    return std::memchr(bytes.data(), '\n', used) ? front::headers_too_long : front::line_too_long;
}

void http_request_buffer::pass(const request_extent& at)
{
    drop_front(at.head + at.body_here);
    body_left = at.body - at.body_here;
}

void http_request_buffer::drop_front(std::size_t n)
{
    if (n == 0)
        return;
    std::memmove(bytes.data(), bytes.data() + n, used - n);
    used -= n;
    scanned = 0;
}
