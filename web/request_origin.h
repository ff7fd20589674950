// Whom a browser's request comes from, for what counts browsers by address
// (the cap on one address's connections, the teacher page's wrong tokens) and
// for the headers that only the operator's own proxy may send
// (X-Forwarded-Prefix): the connection's peer, or, when the peer is one of
// the trusted proxies (--trusted-proxy; by default nginx on this computer,
// 127.0.0.1), the first address that its X-Forwarded-For names. Addresses are
// IPv4 in network order. Any thread; reads only the settings.
#pragma once

#include <cstdint>

// Whether `address` is one of the trusted proxies.
bool trusted_proxy(uint32_t address);

// The peer of a connected socket; 0 when it has none.
uint32_t peer_address(int sock);

// The address a request from `peer` with the X-Forwarded-For value
// `forwarded_for` (or null) counts as.
uint32_t request_origin(uint32_t peer, const char* forwarded_for);
