// The host a browser asked for, from the value of its Host header, so that
// the viewer page can name the script server on the same host, and the host
// of a URL the operator gives (--public-url). Only a value that is plainly a
// host can be taken, so nothing a browser sends can put other text into the
// page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

constexpr std::size_t HOST_NAME_MAX_LENGTH = 253; // the longest DNS name

// The host part of a Host value: a host name of letters, digits, dots and
// hyphens (an IPv4 address is one), or an IPv6 address in brackets, brackets
// included; then, optionally, ":" and a port (1 to 5 digits, at most 65535); blanks after it
// are allowed. None for anything else.
std::optional<std::string_view> host_of_header(std::string_view value);

// The host of an http or https URL ("[...]" for an IPv6 address), or empty
// when it names none.
std::string url_host(std::string_view url);
