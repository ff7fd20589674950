// The path a proxy serves the field under, so that the viewer page works
// behind nginx without any setting: the shipped configuration
// (deploy/nginx/quorvane.conf) sends "X-Forwarded-Prefix: /" with every
// request it passes on (a configuration that serves several fields sends
// each its own path, as "/field2"), and the page then loads its scripts from
// that path on the browser's own origin, "/quorvane/script/..." there, which
// the proxy passes to the script server. The header counts only from a
// trusted proxy (web/request_origin.h; by default 127.0.0.1, where the shipped
// proxy runs), and only when it is a plain
// path (letters, digits, "-", "_", ".", "~" and "/", starting with "/",
// never "//", which would name another origin).
#pragma once

#include "web/document.h"

#include <optional>
#include <string>

constexpr std::size_t PROXY_PREFIX_MAX = 200;

// The scripts' base for the page (the prefix without its last "/"), or none
// when the request did not come through such a proxy.
std::optional<std::string> proxy_script_base(const http_request& request);
