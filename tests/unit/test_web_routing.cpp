// Routing of request lines to documents, and find_turtle's way of naming a
// turtle in the first path segment.
#include "web/routing.h"

#include "assets/web_images.h"
#include "core/world.h"
#include "core/world_lock.h"
#include "sim/cards.h"
#include "web/card_faces.h"
#include "web/json_documents.h"
#include "web/percent_decode.h"
#include "web/script_server.h"
#include "world_fixture.h"
#include "web/viewer_page.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

void put_turtle(int tid, const char* name, double x, double y, double head)
{
    turtle& t = turtles[tid];
    t.flags = flag::alive;
    std::strncpy(t.name, name, NAME_SIZE - 1);
    t.path[0] = {x, y};
    t.head = head;
    if (tid >= turtle_count)
        turtle_count = tid + 1;
}

class WebRouting : public ::testing::Test {
protected:
    void SetUp() override
    {
        world_clear();
        put_turtle(0, "dead", 0, 0, 0);
        turtles[0].flags = 0;
        put_turtle(1, "camera", -50, -60, 0);
        put_turtle(2, "Alice", 10, 20, 90);
        put_turtle(3, "$x", 30, 40, 180);
        put_turtle(4, "alice", 1, 1, 0);
        turtles[5].flags = 0; // a dead slot in the middle
        put_turtle(6, "bob", 70, 80, 270);
        walls[0] = {-256, -256, 256, -256, 0, 1, 0};
        wall_count = 1;
    }
};


std::string body(const char* line)
{
    std::optional<document> d = route_request(line);
    EXPECT_TRUE(d.has_value()) << line;
    return d ? std::string(d->data()) : std::string();
}

std::string text_of(const document& d)
{
    return std::string(d.data());
}

TEST_F(WebRouting, LastSegmentsChooseTheDocument)
{
    const std::string page = text_of(viewer_page());
    const std::string turtle_doc = text_of(turtles_json(field_now()));
    const std::string wall_doc = text_of(walls_json(field_now()));
    const std::string coin_doc = text_of(coins_json(field_now()));
    const std::string image = [](int k) { return std::string(web_image_file(k)); }(0);
    const std::string card_doc = text_of(cards_json(field_now()));
    const std::string card_face = text_of(*card_face_document(1));
    struct {
        const char* line;
        std::string expected;
    } cases[] = {
        {"GET / HTTP/1.1", page},
        {"GET /turtle HTTP/1.1", turtle_doc},
        {"GET /a/b/turtle HTTP/1.1", turtle_doc},
        {"GET /TURTLE HTTP/1.1", turtle_doc},
        {"GET /turtle/ HTTP/1.1", turtle_doc},
        {"GET //turtle// HTTP/1.1", turtle_doc},
        {"GET /turtle", turtle_doc},          // no version: the word alone
        {"GET turtle HTTP/1.1", turtle_doc},  // no leading slash
        {"GET /turtle?x=1 HTTP/1.1", page},
        {"GET /turtles HTTP/1.1", page},
        {"GET /tur%74le HTTP/1.1", turtle_doc}, // an escaped letter is the letter
        {"GET /x/c%61mera/%2E HTTP/1.1", page},  // "." is a segment of its own
        {"GET /turt%6Ce%2F HTTP/1.1", page},     // "/" escaped is no "/"
        {"GET /c%61rd/%31 HTTP/1.1", card_face},
        {"GET /%69mg/%30 HTTP/1.1", image},
        {"GET /wall HTTP/1.1", wall_doc},
        {"GET /x/Wall HTTP/1.1", wall_doc},
        {"GET /coin HTTP/1.1", coin_doc},
        {"GET /img HTTP/1.1", page},
        {"GET /img/0/x HTTP/1.1", page},
        {"GET /x/img/0 HTTP/1.1", image},
        {"GET /card HTTP/1.1", card_doc},
        {"GET /alice/Card/ HTTP/1.1", card_doc},
        {"GET /x/card/1 HTTP/1.1", card_face},
        {"GET /card/1/x HTTP/1.1", page},
        {"GET  /turtle HTTP/1.1", page},      // the target is the empty word
        {"GET", page},
        {"GET /// HTTP/1.1", page},
    };
    for (const auto& c : cases)
        EXPECT_EQ(body(c.line), c.expected) << c.line;
}

TEST_F(WebRouting, ImageNumbersOutsideTheTableGiveTheLastImage)
{
    struct {
        const char* line;
        int image;
    } cases[] = {
        {"GET /img/0 HTTP/1.1", 0},   {"GET /img/3 HTTP/1.1", 3},   {"GET /img/6 HTTP/1.1", 6},
        {"GET /img/7 HTTP/1.1", 7},   {"GET /img/8 HTTP/1.1", 7},   {"GET /img/99 HTTP/1.1", 7},
        {"GET /img/-1 HTTP/1.1", 7},  {"GET /img/abc HTTP/1.1", 0}, {"GET /IMG/2x HTTP/1.1", 2},
        {"GET /img/99999999999999999999999 HTTP/1.1", 7},
    };
    for (const auto& c : cases) {
        std::optional<document> d = route_request(c.line);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->kind, doc_kind::png) << c.line;
        EXPECT_FALSE(d->owned) << c.line;
        EXPECT_EQ(d->data(), web_image_file(c.image)) << c.line;
    }
}

TEST_F(WebRouting, CameraFollowsTheTurtleTheFirstSegmentNames)
{
    struct {
        const char* line;
        int tid;
    } cases[] = {
        {"GET /alice/camera HTTP/1.1", 2}, {"GET /ALICE/x/camera HTTP/1.1", 2},
        {"GET /$3/camera HTTP/1.1", 3},    {"GET /~6/camera HTTP/1.1", 6},
        {"GET /$x/camera HTTP/1.1", 3},    {"GET /camera HTTP/1.1", 1},
        {"GET /$5/camera HTTP/1.1", -1},   {"GET /nobody/camera HTTP/1.1", -1},
        {"GET /dead/camera HTTP/1.1", -1}, {"GET /%41lice/camera HTTP/1.1", 2},
        {"GET /%24%33/camera HTTP/1.1", 3}, {"GET /b%6fb%00/camera HTTP/1.1", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(body(c.line), text_of(camera_json(field_now(), c.tid))) << c.line;
}

TEST_F(WebRouting, FindTurtleBySlotOrName)
{
    struct {
        const char* segment;
        int tid;
    } cases[] = {
        {nullptr, -1},  {"", -1},        {"alice", 2},    {"AlIcE", 2},     {"bob", 6},
        {"$6", 6},      {"~6", 6},       {"$006", 6},     {"$0", -1},       {"$5", -1},
        {"$7", -1},     {"$29", -1},     {"$30", -1},     {"$99999999999999999999", -1},
        {"$x", 3},      {"$", -1},       {"~", -1},       {"$6a", -1},      {"dead", -1},
        {"alic", -1},   {"camera", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find_turtle(field_now(), c.segment), c.tid) << (c.segment ? c.segment : "(none)");
}

TEST(WebPercentDecode, EachEscapeOnceAndMalformedOnesAsTheyStand)
{
    struct {
        const char* segment;
        const char* decoded;
    } cases[] = {
        {"my%20bot", "my bot"}, {"Zo%C3%AB", "Zo\xC3\xAB"}, {"zo%c3%ab", "zo\xC3\xAB"}, {"a%2Fb", "a/b"},
        {"%2541", "%41"},       {"100%", "100%"},             {"%4", "%4"},             {"%zz%4g", "%zz%4g"},
        {"%%41", "%A"},         {"plain", "plain"},           {"", ""},
    };
    for (const auto& c : cases) {
        char out[32];
        EXPECT_EQ(percent_decode(c.segment, out), std::strlen(c.decoded)) << c.segment;
        EXPECT_STREQ(out, c.decoded) << c.segment;
    }
    char out[32];
    EXPECT_EQ(percent_decode("a%00b", out), 3u); // the zero byte counts
    for (const auto& [segment, decoded] : {std::pair{"c%61rd", "card"}, {"%7E%2d%2E%5F%41%7a%30", "~-._Az0"},
                                           {"a%2Fb%20c%25", "a%2Fb%20c%25"}, {"%00", "%00"}, {"%6", "%6"}}) {
        char unreserved[32];
        percent_decode_unreserved(segment, unreserved);
        EXPECT_STREQ(unreserved, decoded) << segment;
    }
}

TEST_F(WebRouting, PathOfMoreThan32SegmentsGetsTheViewerPage)
{
    std::string at_limit = "GET ";
    for (int i = 0; i < MAX_SEGMENTS - 1; i++)
        at_limit += "/s";
    std::string past_limit = at_limit + "/s";
    at_limit += "/turtle HTTP/1.1";
    past_limit += "/turtle HTTP/1.1";
    EXPECT_EQ(body(at_limit.c_str()), text_of(turtles_json(field_now())));
    EXPECT_EQ(body(past_limit.c_str()), text_of(viewer_page()));

    std::string many = "GET ";
    for (int i = 0; i < 400; i++)
        many += "/a";
    EXPECT_EQ(body((many + "/wall HTTP/1.1").c_str()), text_of(viewer_page()));
}

TEST_F(WebRouting, TargetIsCutAfter1001Characters)
{
    // "/", 995 letters, "/wall" are exactly 1001 characters; one letter more cuts "wall".
    std::string line = "GET /" + std::string(995, 'a') + "/wall HTTP/1.1";
    EXPECT_EQ(body(line.c_str()), text_of(walls_json(field_now())));
    line = "GET /" + std::string(996, 'a') + "/wall HTTP/1.1";
    EXPECT_EQ(body(line.c_str()), text_of(viewer_page()));
}

TEST_F(WebRouting, KeptSnapshotsFollowEveryChangeOfTheWorld)
{
    const char* const lines[] = {"GET /turtle HTTP/1.1", "GET /wall HTTP/1.1", "GET /coin HTTP/1.1",
                                 "GET /card HTTP/1.1"};
    auto all_fresh = [&](const char* after) {
        const std::string fresh[] = {text_of(turtles_json(field_now())), text_of(walls_json(field_now())), text_of(coins_json(field_now())),
                                     text_of(cards_json(field_now()))};
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(body(lines[k]), fresh[k]) << lines[k] << " after " << after;
    };
    all_fresh("the first request");
    all_fresh("nothing");
    {
        world_guard guard(world_lock);
        turtles[2].path[0] = {-7, 8};
        walls[0].x1 = 3;
        coins[0] = coin{0, 5, 6, 0, -1, coin_flag::active};
        coin_count = 1;
        card_place(5, 1, 2);
    }
    all_fresh("a locked change");
    tick.store(tick.load() + 1);
    all_fresh("a tick");
    world_clear();
    all_fresh("clearing the world");
    EXPECT_EQ(body(lines[0]), "[]");
}

TEST(WebScriptRouting, ServesExactlyTheTwoScripts)
{
    std::optional<document> viewer = route_script_request("GET /quorvane/script/quorvane.js HTTP/1.1");
    ASSERT_TRUE(viewer.has_value());
    EXPECT_EQ(viewer->kind, doc_kind::javascript);
    EXPECT_EQ(viewer->data(), viewer_script_file(0));
    EXPECT_NE(viewer->data().find("function webGLStart"), std::string_view::npos);

    std::optional<document> three = route_script_request("GET /quorvane/script/three.min.js HTTP/1.1");
    ASSERT_TRUE(three.has_value());
    EXPECT_EQ(three->data(), viewer_script_file(1));
    EXPECT_NE(three->data().find("var THREE"), std::string_view::npos);

    for (const char* line : {"GET / HTTP/1.1", "GET /turtle HTTP/1.1", "GET /quorvane/script/QUORVANE.JS HTTP/1.1",
                             "GET /quorvane/script/quorvane.js?v=1 HTTP/1.1", "GET /x/quorvane/script/three.min.js"})
        EXPECT_FALSE(route_script_request(line).has_value()) << line;
}

} // namespace
