// What one browser connection has sent and not yet had answered. Requests
// are taken from its front one at a time, each ending with the empty line
// after its headers and then the body its Content-Length announces, so that
// every request in what has been read is answered, in order, however the
// reads cut them (pipelining). A body longer than the buffer reaches the
// router as far as it fits; the rest is passed over as it comes. A request
// line or headers longer than the buffer never end in it: that is said, so
// that the browser can be told (414, 431). Owned by its connection's worker
// thread.
#pragma once

#include <array>
#include <cstddef>

// A request line with its headers: browsers that carry cookies of other
// programs on the same host send more than 2 KB.
constexpr std::size_t HTTP_REQUEST_MAX = 8192;

// Where the front request stands in the buffer: its request line and headers
// with the empty line after them, then its body as far as the buffer holds it.
struct request_extent {
    std::size_t head = 0;      // bytes from the request line to the empty line, included
    std::size_t body_here = 0; // bytes of its body in the buffer
    std::size_t body = 0;      // bytes of its body in all (Content-Length)
};

class http_request_buffer {
public:
    // Where the next read goes, and how many bytes fit there.
    char* space() { return bytes.data() + used; }
    std::size_t room() const { return HTTP_REQUEST_MAX - used; }
    // `n` bytes were read into space().
    void received(std::size_t n);

    enum class front { partial, request, line_too_long, headers_too_long };
    // What stands at the front: part of a request, a whole one (at `at`), or
    // a full buffer that holds no end of the request line, or of the headers.
    front look(request_extent& at);

    // The bytes held, from the front.
    char* data() { return bytes.data(); }
    std::size_t size() const { return used; }

    // The front request is done with: its head, and its body, of which what
    // has not come yet is passed over as it comes.
    void pass(const request_extent& at);

private:
    std::array<char, HTTP_REQUEST_MAX> bytes;
    std::size_t used = 0;
    std::size_t scanned = 0;   // the end of the front request's head is not before this
    std::size_t body_left = 0; // bytes of a passed body that have not come yet

    void drop_front(std::size_t n);
};

// The body length that the Content-Length header among the lines of `head`
// says (the last one counts, the name in any case); 0 without one, and also
// when its value is not a plain number (content_length_number tells).
std::size_t announced_body(const char* head, std::size_t length);

// The number a Content-Length value from `at` to `end` gives: digits, with
// blanks before and after; false for anything else, or a number past any size.
bool content_length_number(const char* at, const char* end, std::size_t& out);
