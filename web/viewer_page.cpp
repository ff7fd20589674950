// The viewer page, built afresh for every request from fixed parts and the two
// script tags; the 404 page; the embedded images.
#include "web/viewer_page.h"

#include "assets/web_images.h"
#include "core/settings.h"
#include "core/host_header.h"
#include "web/allowed_hosts.h"
#include "web/proxy_prefix.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr std::string_view PAGE_HEAD =
    "<html><head><title>Quorvane</title><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>\r\n"
    "<style>\r\n"
    "canvas { width: 100%; height: 100%; background-color: #002040; } \r\n"
    "a:link { color: #90ffff; text-decoration: none; } \r\n"
    "a:visited { color: #90ffff; text-decoration: none; } \r\n"
    "a:hover { color: #90ffff; text-decoration: underline; } \r\n"
    "</style>\r\n";

constexpr std::string_view PAGE_BODY =
    "</head><body onload=\"webGLStart();\" style=\"background-color: #002040; margin:0; \">\r\n"
    "<div id= \"score0\"></div><div id= \"score1\"></div><div id =\"score2\"></div><div id= \"score3\"></div>\r\n"
    "<div id= \"score4\"></div><div id= \"score5\"></div><div id =\"score6\"></div><div id= \"score7\"></div>\r\n"
    "<div id= \"score8\"></div><div id= \"score9\"></div><div id=\"score10\"></div><div id=\"score11\"></div>\r\n"
    "<div id=\"score12\"></div><div id=\"score13\"></div><div id=\"score14\"></div><div id=\"score15\"></div>\r\n"
    "<div id=\"score16\"></div><div id=\"score17\"></div><div id=\"score18\"></div><div id=\"score19\"></div>\r\n"
    "<div id=\"score20\"></div><div id=\"score21\"></div><div id=\"score22\"></div><div id=\"score23\"></div>\r\n"
    "<div id=\"score24\"></div><div id=\"score25\"></div><div id=\"score26\"></div><div id=\"score27\"></div>\r\n"
    "<div id=\"score28\"></div><div id=\"score29\"><br/><div id=\"result\"></div></body></html>\n";

constexpr std::string_view NOT_FOUND_PAGE =
    "<html><head><title>404 Not Found</title></head><body><h2>404 Not Found</h2>"
    "<h3>The document requested was not found.</h3></body></html>\n";

constexpr std::string_view SCRIPT_TAG_OPEN = "<script type=\"text/javascript\" src=\"";
constexpr std::string_view SCRIPT_TAG_CLOSE = "\"></script>\r\n";

std::string base_url_setting = DEFAULT_SCRIPT_BASE_URL;
bool base_url_from_environment = false;

} // namespace

void load_script_base_url()
{
    load_public_url();
    const char* value = std::getenv(SCRIPT_BASE_URL_VARIABLE);
    base_url_from_environment = value != nullptr;
    // Else the program's own script server, on whichever port it was given.
    base_url_setting = value ? value : std::string(SCRIPT_BASE_URL_HOST) + std::to_string(settings.script_port);
}

std::string page_script_base_url(const char* host)
{
    std::optional<std::string_view> name = host && !base_url_from_environment ? host_of_header(host) : std::nullopt;
    if (!name || !host_is_ours(*name))
        return base_url_setting;
    return "http://" + std::string(*name) + ":" + std::to_string(settings.script_port);
}

document viewer_page_for(std::string_view base_url)
{
    std::string page(PAGE_HEAD);
    for (std::string_view path : {VIEWER_SCRIPT_PATH, THREE_SCRIPT_PATH}) {
        std::size_t tag = SCRIPT_TAG_OPEN.size() + base_url.size() + path.size() + SCRIPT_TAG_CLOSE.size();
        if (page.size() + tag > PAGE_MAX)
            break;
        page.append(SCRIPT_TAG_OPEN).append(base_url).append(path).append(SCRIPT_TAG_CLOSE);
    }
    if (page.size() + PAGE_BODY.size() <= PAGE_MAX)
        page.append(PAGE_BODY);
    return owned_document(doc_kind::html, std::move(page));
}

document viewer_page(const char* host)
{
    return viewer_page_for(page_script_base_url(host));
}

document viewer_page_for_request(const http_request& request)
{
    std::optional<std::string> proxied = base_url_from_environment ? std::nullopt : proxy_script_base(request);
    return proxied ? viewer_page_for(*proxied) : viewer_page(request.host);
}

std::string_view not_found_page()
{
    return NOT_FOUND_PAGE;
}

document image_document(long k)
{
    if (k < 0 || k >= IMAGE_COUNT - 1)
        k = IMAGE_COUNT - 1;
    return embedded_document(doc_kind::png, web_image_file(static_cast<int>(k)));
}
