// Host header validation (see host_header.h).
#include "core/host_header.h"

#include "core/text_nocase.h"

namespace {

constexpr long MAX_PORT = 65535;

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_hex(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A colon is no name character, so the scan in host_length ends at the one before a port.
bool is_name_char(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
}

// The length of the host part at the start of `value`, 0 when there is none.
std::size_t host_length(std::string_view value)
{
    std::size_t n = 0;
    if (!value.empty() && value[0] == '[') {
        n = 1;
        bool colon = false;
        while (n < value.size() && (is_hex(value[n]) || value[n] == ':' || value[n] == '.'))
            colon |= value[n++] == ':';
        // The count takes in both brackets: "[::1]" gives 5. An unclosed bracket or one with no
        // colon inside, such as "[1.2]", gives 0.
        return n < value.size() && value[n] == ']' && colon ? n + 1 : 0;
    }
    while (n < value.size() && is_name_char(value[n]))
        n++;
    return n;
}

bool is_port(std::string_view digits)
{
    // Five digits keep the sum at 99999 or less, and "host:" with nothing after the colon is
    // refused.
    if (digits.empty() || digits.size() > 5)
        return false;
    long port = 0;
    for (char c : digits) {
        if (!is_digit(c))
            return false;
        port = port * 10 + (c - '0');
    }
    return port <= MAX_PORT;
}

} // namespace

std::optional<std::string_view> host_of_header(std::string_view value)
{
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    const std::size_t n = host_length(value);
    if (n == 0 || n > HOST_NAME_MAX_LENGTH)
        return std::nullopt;
    std::string_view rest = value.substr(n);
    // Whatever follows the host must be a whole port, so "a.org:80x" is refused rather than cut to
    // "a.org".
    if (!rest.empty() && (rest[0] != ':' || !is_port(rest.substr(1))))
        return std::nullopt;
    return value.substr(0, n);
}

std::string url_host(std::string_view url)
{
    for (std::string_view scheme : {"http://", "https://"}) {
        // A bare scheme is passed over too, and the length test comes first so that the comparison
        // has enough characters to read.
        if (url.size() <= scheme.size() || !prefix_equal_nocase(url.data(), scheme.data(), scheme.size()))
            continue;
        const std::string_view rest = url.substr(scheme.size());
        // Without a slash, find gives npos and substr takes all of the rest.
        const std::optional<std::string_view> host = host_of_header(rest.substr(0, rest.find('/')));
        return host ? std::string(*host) : std::string();
    }
    return {};
}
