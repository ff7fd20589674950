// Which hosts a Host header may name for the viewer page to build its script
// address on: a Host the operator did not allow (a spoofed header that a cache
// in front then keeps for every spectator) gets the default address instead.
// Allowed are "localhost", this computer's host name, an IPv4 address the web
// ports listen on (with --web-bind only that one, else any of this computer's
// interfaces), and the host of the public URL (--public-url, else the
// environment variable QUORVANE_PUBLIC_URL). Names compare without case.
// Any thread; load_public_url runs once before the web servers start.
#pragma once

#include <string>
#include <string_view>

constexpr const char* PUBLIC_URL_VARIABLE = "QUORVANE_PUBLIC_URL";

// Takes the public URL's host from the option or the environment; a URL in
// the environment that names no host is said on standard error and left out.
void load_public_url();

// Whether `host` (as host_of_header gives it, without its port) names this program.
bool host_is_ours(std::string_view host);
