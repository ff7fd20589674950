// The viewer page (its parts, script tags and the cuts at its size limit) and
// the embedded PNG images as files: signature, header, white background chunk.
#include "core/settings.h"
#include "web/allowed_hosts.h"
#include "web/viewer_page.h"

#include "assets/web_images.h"
#include "core/host_header.h"
#include "web/proxy_prefix.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

std::string page_for(const std::string& base)
{
    document d = viewer_page_for(base);
    EXPECT_EQ(d.kind, doc_kind::html);
    EXPECT_TRUE(d.owned);
    return std::string(d.data());
}

std::string tag(const std::string& url)
{
    return "<script type=\"text/javascript\" src=\"" + url + "\"></script>\r\n";
}

const std::string head_part =
    "<html><head><title>Quorvane</title><meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\"/>\r\n"
    "<style>\r\ncanvas { width: 100%; height: 100%; background-color: #002040; } \r\n"
    "a:link { color: #90ffff; text-decoration: none; } \r\na:visited { color: #90ffff; text-decoration: none; } \r\n"
    "a:hover { color: #90ffff; text-decoration: underline; } \r\n</style>\r\n";
// The body part, written out box by box: four boxes to a line; boxes 0 to 9
// write "id= " (2 and 6 "id =") and the rest "id="; box 29 holds the result
// box and is not closed.
std::string body_part_text()
{
    std::string body = "</head><body onload=\"webGLStart();\" style=\"background-color: #002040; margin:0; \">\r\n";
    for (int i = 0; i < 30; i++) {
        const char* id = i >= 10 ? "id=" : (i == 2 || i == 6) ? "id =" : "id= ";
        body += "<div " + std::string(id) + "\"score" + std::to_string(i) + "\">";
        if (i == 29)
            body += "<br/><div id=\"result\"></div></body></html>\n";
        else
            body += (i % 4 == 3) ? "</div>\r\n" : "</div>";
    }
    return body;
}
const std::string body_part = body_part_text();

TEST(WebPage, HeadTwoScriptTagsAndBody)
{
    ASSERT_EQ(body_part.size(), 855u);
    EXPECT_EQ(page_for("http://h:1"), head_part + tag("http://h:1/quorvane/script/quorvane.js") +
                                          tag("http://h:1/quorvane/script/three.min.js") + body_part);
}

TEST(WebPage, LongScriptServerNamesCutTheBodyThenTheTags)
{
    std::string base1000(1000, 'u');
    std::string page = page_for(base1000);
    EXPECT_EQ(page, head_part + tag(base1000 + "/quorvane/script/quorvane.js") +
                        tag(base1000 + "/quorvane/script/three.min.js"));

    std::string base1500(1500, 'u');
    page = page_for(base1500);
    EXPECT_EQ(page.substr(0, head_part.size()), head_part);
    std::string rest = page.substr(head_part.size());
    std::string first_tag = tag(base1500 + "/quorvane/script/quorvane.js");
    EXPECT_EQ(rest.substr(0, first_tag.size()), first_tag);
    EXPECT_EQ(rest.substr(first_tag.size()), body_part);
    EXPECT_LE(page.size(), static_cast<std::size_t>(PAGE_MAX));

    EXPECT_EQ(page_for(std::string(4000, 'u')), head_part + body_part); // no tag fits
}

TEST(WebPage, DefaultAndEnvironmentScriptServer)
{
    unsetenv(SCRIPT_BASE_URL_VARIABLE);
    load_script_base_url();
    EXPECT_EQ(std::string(viewer_page().data()), page_for("http://127.0.0.1:2281"));
    setenv(SCRIPT_BASE_URL_VARIABLE, "http://example.test:9", 1);
    load_script_base_url();
    EXPECT_EQ(std::string(viewer_page().data()), page_for("http://example.test:9"));
    unsetenv(SCRIPT_BASE_URL_VARIABLE);
    load_script_base_url();
}

TEST(WebPage, ScriptServerOnTheHostTheBrowserAskedForWhenItNamesThisProgram)
{
    unsetenv(SCRIPT_BASE_URL_VARIABLE);
    unsetenv(PUBLIC_URL_VARIABLE);
    settings = program_settings{};
    settings.public_url = "https://Field-3.example.org:8443/watch";
    load_script_base_url();
    char this_computer[256] = "";
    ASSERT_EQ(gethostname(this_computer, sizeof this_computer), 0);
    struct {
        std::string host;
        const char* base;
    } cases[] = {
        {"127.0.0.1:2280", "http://127.0.0.1:2281"},  // an address the ports listen on
        {"localhost", "http://localhost:2281"},
        {"LocalHost:80", "http://LocalHost:2281"},
        {"field-3.EXAMPLE.org", "http://field-3.EXAMPLE.org:2281"}, // the public URL's
        {"field:65535 \t", "http://127.0.0.1:2281"},     // a host of no one's setting
        {"evil.example", "http://127.0.0.1:2281"},
        {"192.0.2.10:2280", "http://127.0.0.1:2281"},   // no address of this computer
        {"[2001:db8::7]:8080", "http://127.0.0.1:2281"},
        // Not plainly a host: the default.
        {"", "http://127.0.0.1:2281"},
        {"x\"><script>", "http://127.0.0.1:2281"},
        {"a b", "http://127.0.0.1:2281"},
        {"localhost:", "http://127.0.0.1:2281"},
        {"localhost:65536", "http://127.0.0.1:2281"},
        {"localhost:1:2", "http://127.0.0.1:2281"},
        {"localhost/b", "http://127.0.0.1:2281"},
        {"user@localhost", "http://127.0.0.1:2281"},
        {"[::1", "http://127.0.0.1:2281"},
        {"[::1]x", "http://127.0.0.1:2281"},
        {" localhost", "http://127.0.0.1:2281"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page_script_base_url(c.host.c_str()), c.base) << c.host;
    EXPECT_EQ(page_script_base_url(nullptr), "http://127.0.0.1:2281");
    EXPECT_EQ(page_script_base_url(this_computer), "http://" + std::string(this_computer) + ":2281");
    EXPECT_EQ(std::string(viewer_page("localhost").data()), page_for("http://localhost:2281"));

    // Bound to one address, the ports listen on that one only; an IPv6
    // public URL is allowed as it is written.
    settings.web_bind = 0xC000020A; // 192.0.2.10
    settings.public_url = "http://[2001:db8::7]:8080";
    load_script_base_url();
    EXPECT_EQ(page_script_base_url("192.0.2.10:2280"), "http://192.0.2.10:2281");
    EXPECT_EQ(page_script_base_url("127.0.0.1"), "http://127.0.0.1:2281");
    EXPECT_EQ(page_script_base_url("[2001:DB8::7]"), "http://[2001:DB8::7]:2281");
    EXPECT_EQ(page_script_base_url("field-3.example.org"), "http://127.0.0.1:2281");

    // The environment's public URL, when no option gives one.
    settings = program_settings{};
    setenv(PUBLIC_URL_VARIABLE, "http://field.example.net", 1);
    load_script_base_url();
    EXPECT_EQ(page_script_base_url("FIELD.example.net"), "http://FIELD.example.net:2281");
    unsetenv(PUBLIC_URL_VARIABLE);

    // The operator's script server wins over every Host.
    setenv(SCRIPT_BASE_URL_VARIABLE, "http://example.test:9", 1);
    load_script_base_url();
    EXPECT_EQ(page_script_base_url("localhost:2280"), "http://example.test:9");
    unsetenv(SCRIPT_BASE_URL_VARIABLE);
    load_script_base_url();
}

namespace {
// The accepted end of a TCP connection made from `source` to 127.0.0.1.
struct tcp_peer {
    int listener = -1, client = -1, accepted = -1;

    explicit tcp_peer(const char* source)
    {
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        listener = socket(AF_INET, SOCK_STREAM, 0);
        EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        EXPECT_EQ(listen(listener, 1), 0);
        EXPECT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size), 0);
        client = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        inet_pton(AF_INET, source, &from.sin_addr);
        EXPECT_EQ(bind(client, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
        EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
        accepted = accept(listener, nullptr, nullptr);
    }
    ~tcp_peer()
    {
        for (int fd : {accepted, client, listener})
            close(fd);
    }
};

std::string page_through(const char* source, const char* prefix)
{
    tcp_peer peer(source);
    http_request request("GET / HTTP/1.1");
    request.host = "192.0.2.10";
    request.forwarded_prefix = prefix;
    request.sock = peer.accepted;
    return std::string(viewer_page_for_request(request).data());
}
} // namespace

TEST(WebPage, BehindAProxyOnThisComputerTheScriptsAreAtItsPath)
{
    unsetenv(SCRIPT_BASE_URL_VARIABLE);
    settings = program_settings{};
    settings.public_url = "http://192.0.2.10"; // so that the Host below names this program
    load_script_base_url();
    const std::string on_host = page_for("http://192.0.2.10:2281");
    struct {
        const char* source;
        const char* prefix;
        std::string page;
    } cases[] = {
        {"127.0.0.1", "/", page_for("")},
        {"127.0.0.1", "/field2/", page_for("/field2")},
        {"127.0.0.1", "/a.b~c_d-e/f", page_for("/a.b~c_d-e/f")},
        {"127.0.0.1", nullptr, on_host},
        // Not a plain path: as if no proxy had said anything.
        {"127.0.0.1", "field2", on_host},
        {"127.0.0.1", "//evil.example", on_host},
        {"127.0.0.1", "/a//b", on_host},
        {"127.0.0.1", "/x\"><script>", on_host},
        {"127.0.0.1", "/a b", on_host},
        {"127.0.0.1", "/%2e", on_host},
        // From another computer a prefix is not believed.
        {"127.0.0.2", "/", on_host},
    };
    for (const auto& c : cases)
        EXPECT_EQ(page_through(c.source, c.prefix), c.page) << c.source << " " << (c.prefix ? c.prefix : "(none)");
    const std::string longest = "/" + std::string(PROXY_PREFIX_MAX - 1, 'a');
    EXPECT_EQ(page_through("127.0.0.1", longest.c_str()), page_for(longest));
    EXPECT_EQ(page_through("127.0.0.1", (longest + "a").c_str()), on_host);
    // The operator's setting still wins.
    setenv(SCRIPT_BASE_URL_VARIABLE, "http://example.test:9", 1);
    load_script_base_url();
    EXPECT_EQ(page_through("127.0.0.1", "/"), page_for("http://example.test:9"));
    unsetenv(SCRIPT_BASE_URL_VARIABLE);
    settings = program_settings{};
    load_script_base_url();
}

TEST(WebPage, NotFoundPage)
{
    EXPECT_EQ(not_found_page().size(), 136u);
    EXPECT_EQ(not_found_page().back(), '\n');
}

uint32_t be32(std::string_view b, std::size_t at)
{
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

TEST(WebImages, EightRgbaPngsWithWhiteBackground)
{
    const uint32_t sizes[IMAGE_COUNT] = {64, 64, 64, 64, 64, 32, 32, 64};
    for (int k = 0; k < IMAGE_COUNT; k++) {
        std::string_view png = web_image_file(k);
        ASSERT_GT(png.size(), 57u) << k;
        EXPECT_EQ(png.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8)) << k;
        EXPECT_EQ(png.substr(12, 4), "IHDR") << k;
        EXPECT_EQ(be32(png, 16), sizes[k]) << k;
        EXPECT_EQ(be32(png, 20), sizes[k]) << k;
        EXPECT_EQ(png.substr(24, 5), std::string_view("\x08\x06\x00\x00\x00", 5)) << k; // 8-bit RGBA, plain
        EXPECT_EQ(be32(png, 33), 6u) << k;
        EXPECT_EQ(png.substr(37, 4), "bKGD") << k;
        EXPECT_EQ(png.substr(41, 6), std::string_view("\x00\xff\x00\xff\x00\xff", 6)) << k;
        EXPECT_EQ(png.substr(png.size() - 8, 4), "IEND") << k;
    }
    EXPECT_TRUE(web_image_file(IMAGE_COUNT).empty());
    EXPECT_NE(web_image_file(2), web_image_file(4)); // the two sides differ
}

TEST(WebImages, ImageDocumentMapsNumbers)
{
    for (long k : {0L, 3L, 6L})
        EXPECT_EQ(image_document(k).data(), web_image_file(static_cast<int>(k)));
    for (long k : {7L, 8L, 99L, -1L, -100000L})
        EXPECT_EQ(image_document(k).data(), web_image_file(7));
    EXPECT_EQ(image_document(3).kind, doc_kind::png);
}

} // namespace
