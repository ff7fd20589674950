// A program's page's clicks and keys: the POST route checks and writes each
// event again, queues it for the client whose page has the secret and sets
// its turtle's input_waiting bit; Q E gives the page its secret and fetches
// the events in order.
#include "server/input_events.h"
#include "web/input_route.h"

#include <string>

#include "world_fixture.h"

namespace {
class input_events : public world_test {
protected:
    void SetUp() override
    {
        world_test::SetUp();
        connect_client(0, place(0, 10, 10, 0));
        connect_client(1, place(1, 100, 100, 0));
    }

    static document post(const std::string& secret, const std::string& body)
    {
        http_request request("POST /input/x HTTP/1.1");
        request.post = true;
        request.body = body;
        return input_post(request, secret.c_str());
    }
};
} // namespace

TEST_F(input_events, events_go_to_the_page_whose_secret_they_carry_in_order)
{
    EXPECT_EQ(command(1, "Q E"), "0 none OK @ 0 0\n");     // no page: nothing waits
    EXPECT_EQ(command(0, "Q E s3cret-page"), "0 none OK @ 0 0\n");
    EXPECT_EQ(command(1, "Q E other"), "0 none OK @ 0 0\n");
    EXPECT_EQ(post("s3cret-page", "click 1e1 -2.5 1").status, 200);
    EXPECT_EQ(post("s3cret-page", "keydown space\n").status, 200);
    EXPECT_EQ(command(1, "."), "OK @ 0 0\n");               // another client's turtle sees nothing
    EXPECT_EQ(command(0, "."), "OK @ 0 512\n");             // the bit: something waits
    EXPECT_EQ(command(0, "Q E"), "1 click 10.000 -2.500 1 OK @ 0 0\n");
    EXPECT_EQ(command(0, "Q E"), "0 keydown space OK @ 0 0\n");
    EXPECT_EQ(command(0, "Q E"), "0 none OK @ 0 0\n");
}

TEST_F(input_events, only_a_checked_event_for_a_known_secret_is_taken)
{
    command(0, "Q E s3cret-page");
    struct {
        const char* secret;
        const char* body;
        int status;
    } cases[] = {
        {"wrong", "click 1 2 1", 403},
        {"s3cret-pag", "click 1 2 1", 403},
        {"", "click 1 2 1", 403},
        {"s3cret-page", "click 1 2 4", 400},        // buttons 1 to 3
        {"s3cret-page", "click 1 2", 400},
        {"s3cret-page", "click nan 2 1", 400},
        {"s3cret-page", "drag 1e9 2 1", 400},       // far off the field
        {"s3cret-page", "keydown a;C F", 400},      // a name is letters, digits and _
        {"s3cret-page", "keyup averyveryverylongname", 400},
        {"s3cret-page", "F 100", 400},
        {"s3cret-page", "release -3 4 3", 200},
    };
    for (const auto& c : cases)
        EXPECT_EQ(post(c.secret, c.body).status, c.status) << c.secret << " / " << c.body;
    EXPECT_EQ(command(0, "Q E"), "0 release -3.000 4.000 3 OK @ 0 512\n");
}

TEST_F(input_events, a_closed_connection_takes_its_secret_and_events_along)
{
    command(0, "Q E s3cret-page");
    post("s3cret-page", "keyup Up");
    close_connection(0);
    EXPECT_EQ(input_box_of("s3cret-page"), -1);
    EXPECT_EQ(post("s3cret-page", "keyup Up").status, 403);
}

TEST_F(input_events, past_64_waiting_events_the_oldest_go)
{
    command(0, "Q E s3cret-page");
    for (int k = 0; k < INPUT_QUEUE + 3; k++)
        post("s3cret-page", "click " + std::to_string(k) + " 0 1");
    EXPECT_EQ(command(0, "Q E"), "63 click 3.000 0.000 1 OK @ 0 512\n");
}
