// The viewer page that a browser gets for the root (and every path the router
// does not know), the 404 page, and the embedded images under /img/0 to
// /img/7. The page draws nothing itself: it loads the viewer script and
// three.js from the script server that QUORVANE_SCRIPT_BASE_URL names (or,
// when it is not set, the program's own on the host the browser asked for,
// when that host names this program: web/allowed_hosts.h) and leaves thirty
// score boxes and a result box for the script to fill.
#pragma once

#include "web/document.h"

#include <string_view>

constexpr int PAGE_MAX = 3265;            // characters; script tags, then the body, are left out past it
constexpr int IMAGE_COUNT = 8;            // /img/0 .. /img/7; every other number is image 7
constexpr const char* DEFAULT_SCRIPT_BASE_URL = "http://127.0.0.1:2281";
constexpr const char* SCRIPT_BASE_URL_HOST = "http://127.0.0.1:"; // and the script port
constexpr const char* SCRIPT_BASE_URL_VARIABLE = "QUORVANE_SCRIPT_BASE_URL";
constexpr const char* VIEWER_SCRIPT_PATH = "/quorvane/script/quorvane.js";
constexpr const char* THREE_SCRIPT_PATH = "/quorvane/script/three.min.js";

// Reads QUORVANE_SCRIPT_BASE_URL, or takes the program's own script server
// (127.0.0.1 on the script port) as the default of page_script_base_url, and
// the public URL; called once before the web servers start.
void load_script_base_url();

// The script server that the page for a request names: the environment's
// setting when there is one; otherwise the host of the request's Host value
// (core/host_header.h) with the script port, when it names this program; the
// default when the request has no Host, one that is not plainly a host, or
// one of a host that is not this program's.
std::string page_script_base_url(const char* host);

// The page for a request whose Host header has the value `host` (or none).
document viewer_page(const char* host = nullptr);
// The page for a request: as viewer_page(host), but when the setting is not
// given and the request came through a proxy on this computer that names its
// path (web/proxy_prefix.h), the scripts are named at that path of the
// browser's own origin.
document viewer_page_for_request(const http_request& request);
// The page for a given script server (what viewer_page builds with the setting).
document viewer_page_for(std::string_view base_url);
std::string_view not_found_page();
document image_document(long k);
