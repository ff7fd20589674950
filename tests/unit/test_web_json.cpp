// The exact text of the JSON documents, built from small world fixtures as
// a frame's scene holds them.
#include "web/json_documents.h"

#include "core/world.h"
#include "sim/cards.h"
#include "world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

std::string text_of(const document& d)
{
    EXPECT_EQ(d.kind, doc_kind::json);
    EXPECT_TRUE(d.owned);
    return std::string(d.data());
}

class WebJson : public ::testing::Test {
protected:
    void SetUp() override { world_clear(); }
};

TEST_F(WebJson, EmptyWorldGivesEmptyLists)
{
    EXPECT_EQ(text_of(turtles_json(field_now())), "[]");
    EXPECT_EQ(text_of(walls_json(field_now())), "[]");
    EXPECT_EQ(text_of(coins_json(field_now())), "[]");
}

TEST_F(WebJson, TurtlesDocumentListsEverySlotBelowTheCount)
{
    tick = 77;
    turtle_count = 3;
    turtle& a = turtles[0];
    a.flags = flag::alive | flag::firing;
    std::strcpy(a.name, "Ann");
    a.team = 2;
    a.path[0] = {12.5, -3.25};
    a.head = 400;
    a.ttl = 0;
    a.bx = 1;
    a.by = 2;
    a.blast_frames_left = 25;
    a.score = 100;
    a.ncoin = 3;
    a.events = event::got_hit | event::coin_near;
    turtles[1].flags = 0; // a dead slot is listed too
    turtles[1].events = event::collide_wall | event::radar_found | event::got_msg;
    turtle& c = turtles[2];
    c.flags = flag::alive | flag::drone | flag::obstacle; // drone wins
    c.head = -90;
    c.score = -5;

    EXPECT_EQ(text_of(turtles_json(field_now())),
              "[{\"tid\":0,\"time\":77,\"type\":1,\"name\":\"Ann\",\"team\":2,\"x\":12.500000,\"y\":-3.250000,"
              "\"head\":40.000000,\"ttl\":0,\"bx\":1.000000,\"by\":2.000000,\"bttf\":25,\"score\":100,\"ncoin\":3,"
              "\"alive\":true,\"firing\":true,\"got_hit\":true,\"collide\":false,\"detected\":false,"
              "\"got_msg\":false}"
              ", {\"tid\":1,\"time\":77,\"type\":1,\"name\":\"\",\"team\":0,\"x\":0.000000,\"y\":0.000000,"
              "\"head\":0.000000,\"ttl\":0,\"bx\":0.000000,\"by\":0.000000,\"bttf\":0,\"score\":0,\"ncoin\":0,"
              "\"alive\":false,\"firing\":false,\"got_hit\":false,\"collide\":true,\"detected\":true,"
              "\"got_msg\":true}"
              ", {\"tid\":2,\"time\":77,\"type\":2,\"name\":\"\",\"team\":0,\"x\":0.000000,\"y\":0.000000,"
              "\"head\":-90.000000,\"ttl\":0,\"bx\":0.000000,\"by\":0.000000,\"bttf\":0,\"score\":-5,\"ncoin\":0,"
              "\"alive\":true,\"firing\":false,\"got_hit\":false,\"collide\":false,\"detected\":false,"
              "\"got_msg\":false}]");
    EXPECT_EQ(turtles[0].events, event::got_hit | event::coin_near); // reading does not clear events
}

TEST_F(WebJson, OnlyAHiddenTurtleSaysSo)
{
    turtle_count = 2;
    turtles[0].flags = flag::alive;
    turtles[1].flags = flag::alive | flag::hidden;
    const std::string json = text_of(turtles_json(field_now()));
    EXPECT_EQ(json.find("hidden"), json.rfind("hidden")) << json;
    EXPECT_NE(json.find("\"got_msg\":false,\"hidden\":true}]"), std::string::npos) << json;
    EXPECT_NE(json.find("\"got_msg\":false}, {\"tid\":1"), std::string::npos) << json;
}

TEST_F(WebJson, TurtleTypeAndEventFolding)
{
    turtle_count = 1;
    turtle& t = turtles[0];
    struct {
        uint32_t flags, events;
        const char* expected;
    } cases[] = {
        {flag::obstacle, 0, "\"type\":3"},
        {flag::robot, 0, "\"type\":1"},
        {0, event::collide_drone, "\"collide\":true"},
        {0, event::collide_obstacle, "\"collide\":true"},
        {0, event::collide_turtle, "\"collide\":true"},
        {0, event::got_hit, "\"collide\":false"},
        {0, event::eyed, "\"detected\":true"},
        {0, event::coin_near, "\"detected\":false"},
    };
    for (const auto& c : cases) {
        t.flags = c.flags;
        t.events = c.events;
        EXPECT_NE(text_of(turtles_json(field_now())).find(c.expected), std::string::npos) << c.expected;
    }
}

TEST_F(WebJson, NameIsEscapedByJsonRules)
{
    turtle_count = 1;
    std::strcpy(turtles[0].name, "a\"b\\c\x01\n\t\x1f/\xc3\xa9");
    std::string doc = text_of(turtles_json(field_now()));
    EXPECT_NE(doc.find("\"name\":\"a\\\"b\\\\c\\u0001\\n\\t\\u001f/\xc3\xa9\","), std::string::npos) << doc;
}

TEST(WebJsonText, Utf8PassesAndOtherHighBytesAreEscaped)
{
    struct {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"\xf0\x9f\x90\xa2!", "\xf0\x9f\x90\xa2!"},         // four bytes
        {"\xe9t\xe9", "\\u00e9t\\u00e9"},                     // Latin-1 bytes
        {"\xe2\x82", "\\u00e2\\u0082"},                        // cut short
        {"\xc0\xaf", "\\u00c0\\u00af"},                        // overlong
        {"\xed\xa0\x80", "\\u00ed\\u00a0\\u0080"},            // a surrogate
        {"\xf4\x90\x80\x80", "\\u00f4\\u0090\\u0080\\u0080"}, // past U+10FFFF
        {"\x7f~", "\x7f~"},
    };
    for (const auto& c : cases) {
        std::string out;
        append_json_escaped(out, c.text);
        EXPECT_EQ(out, c.escaped) << c.text;
    }
}

TEST_F(WebJson, UnterminatedNameStopsAtTheField)
{
    turtle_count = 1;
    std::memset(turtles[0].name, 'n', NAME_SIZE);
    std::memset(turtles[0].label, 'L', LABEL_SIZE);
    std::string doc = text_of(turtles_json(field_now()));
    EXPECT_NE(doc.find("\"name\":\"" + std::string(NAME_SIZE, 'n') + "\","), std::string::npos);
}

TEST_F(WebJson, NumbersPrintInFullAndNonNumbersAsNull)
{
    turtle_count = 1;
    turtles[0].path[0] = {1e300, -std::numeric_limits<double>::max()};
    turtles[0].head = std::numeric_limits<double>::infinity();
    turtles[0].bx = std::nan("");
    std::string doc = text_of(turtles_json(field_now()));
    char expected_x[700];
    std::snprintf(expected_x, sizeof expected_x, "\"x\":%f,\"y\":%f,", 1e300, -std::numeric_limits<double>::max());
    EXPECT_NE(doc.find(expected_x), std::string::npos);
    EXPECT_NE(doc.find("\"head\":null,"), std::string::npos);
    EXPECT_NE(doc.find("\"bx\":null,"), std::string::npos);
}

TEST_F(WebJson, WallsDocumentListsFrontFacesOnly)
{
    walls[0] = {-256, -256, 256, -256, 0, 1, 0};
    walls[1] = {256, -256, -256, -256, 0, -1, wall_flag::back_face};
    walls[2] = {0.5, 1, 0.5, 2, -1, 0, 0};
    walls[3] = {0.5, 2, 0.5, 1, 1, 0, wall_flag::back_face};
    wall_count = 4;
    EXPECT_EQ(text_of(walls_json(field_now())),
              "[{\"x1\":-256.000000,\"y1\":-256.000000,\"x2\":256.000000,\"y2\":-256.000000,"
              "\"nx\":0.000000,\"ny\":1.000000}"
              ",{\"x1\":0.500000,\"y1\":1.000000,\"x2\":0.500000,\"y2\":2.000000,"
              "\"nx\":-1.000000,\"ny\":0.000000}]");
}

TEST_F(WebJson, CoinsDocumentListsActiveCoinsInSlotOrder)
{
    coins[0] = {0, 5, 6, 1, -1, coin_flag::active};
    coins[1] = {1, 7, 8, -1, -1, 0};
    coins[2] = {2, -1.5, 2.25, 0, -1, coin_flag::active};
    coins[3] = {3, 9, 9, 2, -1, coin_flag::active}; // at the count: not listed
    coin_count = 3;
    EXPECT_EQ(text_of(coins_json(field_now())),
              "[{\"x\":5.000000,\"y\":6.000000,\"ord\":1},{\"x\":-1.500000,\"y\":2.250000,\"ord\":0}]");
}

TEST_F(WebJson, CardsDocumentListsLaidCardsBottomFirst)
{
    EXPECT_EQ(text_of(cards_json(field_now())), "[]");
    card_place(1, 0, 0);
    card_place(14, -2.5, 3);
    card_place(27, 9, 9);
    card_place(1, 4, 5); // laid again: now on top
    card_place(-27, 0, 0);
    EXPECT_EQ(text_of(cards_json(field_now())),
              "[{\"card\":14,\"x\":-2.500000,\"y\":3.000000},{\"card\":1,\"x\":4.000000,\"y\":5.000000}]");
}

TEST_F(WebJson, CameraOnATurtleOrHighAboveTheCentre)
{
    EXPECT_EQ(text_of(camera_json(field_now(), -1)), "{\"x0\":0.000000,\"y0\":0.000000,\"z0\":450.000000,"
                                        "\"x1\":0.000000,\"y1\":0.000000,\"z1\":0.000000}");
    turtle_count = 2;
    turtles[1].flags = flag::alive;
    turtles[1].path[0] = {10, 20};
    turtles[1].head = 450; // fmod gives 90: looking north
    EXPECT_EQ(text_of(camera_json(field_now(), 1)), "{\"x0\":10.000000,\"y0\":20.000000,\"z0\":10.000000,"
                                       "\"x1\":10.000000,\"y1\":120.000000,\"z1\":10.000000}");
    EXPECT_EQ(text_of(camera_json(field_now(), 2)), text_of(camera_json(field_now(), -1))); // at the count: no such turtle
}

} // namespace
