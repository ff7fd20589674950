// The connection manager: the receive pass over client records whose
// connections are socket pairs, and the accept step of a forked server that
// is short of descriptors.
#include "server/connections.h"
#include "server/turtle_server.h"
#include "world_fixture.h"
#include "descriptor_starving.h"
#include "core/log.h"
#include "core/tcp_listener.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/wait.h>

namespace {
int count_of(const std::string& text, const std::string& line)
{
    int n = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        n++;
    return n;
}

class receiving : public world_test {
protected:
    void SetUp() override
    {
        world_test::SetUp();
        for (int c = 0; c < 3; c++)
            connect_client(c, place(c, 40.0 * c, 0, 0, c));
    }

    void send_from(int c, const std::string& bytes)
    {
        ASSERT_EQ(send(peer_end[c], bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    }

    // A receive pass over the records whose sockets have something to read.
    static void pass_over_all()
    {
        bool readable[MAX_CLIENT] = {};
        for (int c = 0; c < MAX_CLIENT; c++) {
            pollfd fd = {clients[c].sock, POLLIN, 0};
            readable[c] = clients[c].sock >= 0 && poll(&fd, 1, 0) == 1;
        }
        receive_pass(readable);
    }
};
} // namespace

TEST_F(receiving, a_close_asked_for_during_the_wait_reads_nothing_more)
{
    send_from(1, "T L 90\n");
    send_from(2, ".\n");
    // Client 1's turtle finished dying while the server waited, and a robot took its slot.
    place(1, 100, 100, 0, -1);
    pass_over_all();
    EXPECT_EQ(clients[1].sock, -1);
    EXPECT_EQ(turtles[1].head, 0.0);        // the robot was not turned
    EXPECT_EQ(sent_to(1), "");
    EXPECT_EQ(sent_to(2), "OK @ 0 0\n");   // the others are served in the same pass
    EXPECT_EQ(client_count, 2);
}

TEST_F(receiving, a_peer_that_left_leaves_a_zombie_and_ends_the_pass)
{
    send_from(1, ".\n");
    send_from(2, ".\n");
    close(peer_end[0]);
    peer_end[0] = -1;
    pass_over_all();
    EXPECT_EQ(clients[0].sock, -1);
    EXPECT_TRUE(turtles[0].has(flag::zombie | flag::alive));
    EXPECT_EQ(sent_to(1), "");             // later records wait for the next pass
    pass_over_all();
    EXPECT_EQ(sent_to(1), "OK @ 0 0\n");
    EXPECT_EQ(sent_to(2), "OK @ 0 0\n");
}

TEST_F(receiving, a_client_waiting_for_the_frame_is_not_read)
{
    send_from(0, "F 5\nF 5\n");            // one receive: both run, then it waits
    pass_over_all();
    EXPECT_EQ(sent_to(0), "OK @ 0 0\nOK @ 0 0\n");
    send_from(0, "F 5\n");
    pass_over_all();
    EXPECT_EQ(sent_to(0), "");
    release_paced_clients();
    pass_over_all();
    EXPECT_EQ(sent_to(0), "OK @ 0 0\n");
    EXPECT_DOUBLE_EQ(turtles[0].x(), 15);
}

TEST_F(receiving, a_pass_runs_a_bounded_share_of_each_clients_commands)
{
    std::string turns;
    for (int k = 0; k < 80; k++)
        turns += "T L 1\n";
    send_from(0, turns);                   // one receive
    send_from(1, ".\n");
    pass_over_all();
    EXPECT_EQ(count_of(sent_to(0), "OK"), COMMANDS_PER_PASS);
    EXPECT_EQ(sent_to(1), "OK @ 0 0\n");   // served in the same pass
    EXPECT_DOUBLE_EQ(turtles[0].head, COMMANDS_PER_PASS);
    // What was received runs on in the next passes, paced or not, in order.
    pass_over_all();
    EXPECT_EQ(count_of(sent_to(0), "OK"), 80 - COMMANDS_PER_PASS);
    EXPECT_DOUBLE_EQ(turtles[0].head, 80);
    send_from(0, ".\n");                 // but nothing more is read before the frame
    pass_over_all();
    EXPECT_EQ(sent_to(0), "");
}

namespace {
class accepting : public world_test {};
} // namespace

TEST_F(accepting, an_accept_without_a_descriptor_is_retried_after_a_pause_and_logged_a_few_times)
{
    // Long enough for a second second of failures, whose first line counts
    // the attempts left out of the log in the first.
    constexpr unsigned STARVED_SECONDS = 2;
    listen_sock = init_socket(0);
    ASSERT_GE(listen_sock, 0);
    sockaddr_in address{};
    socklen_t size = sizeof address;
    getsockname(listen_sock, reinterpret_cast<sockaddr*>(&address), &size);
    int log_pipe[2];
    ASSERT_EQ(pipe(log_pipe), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(log_pipe[1], STDERR_FILENO);
        starve_descriptors_for_a_while(0, STARVED_SECONDS);
        for (;;)
            server_round();
    }
    close(log_pipe[1]);
    close(listen_sock);
    listen_sock = -1;

    int sock = socket(AF_INET, SOCK_STREAM, 0);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    timeval patience = {10, 0};
    setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    send(sock, ".\n", 2, MSG_NOSIGNAL);
    char reply[9] = {};
    EXPECT_EQ(recv(sock, reply, sizeof reply, MSG_WAITALL), 9);
    EXPECT_EQ(std::string(reply, sizeof reply), "OK @ 0 0\n"); // served once a descriptor was free
    close(sock);

    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::string log;
    char buffer[4096];
    for (ssize_t n; (n = read(log_pipe[0], buffer, sizeof buffer)) > 0;)
        log.append(buffer, static_cast<std::size_t>(n));
    close(log_pipe[0]);
    const std::string failure = "accept_connection(): accept() failure";
    int failures = count_of(log, failure);
    // Lines cut to a few a second: not one line per retry.
    EXPECT_GE(failures, 1) << log.substr(0, 200);
    EXPECT_LE(failures, static_cast<int>(STARVED_SECONDS + 1) * LOG_LIMIT_PER_SECOND) << log.substr(0, 400);
    // And a retry after each pause, not as fast as the thread can spin: the
    // attempts that the lines count (themselves and those left out).
    int attempts = failures, counted = 0;
    for (std::size_t at = log.find(failure + " ("); at != std::string::npos; at = log.find(failure + " (", at + 1)) {
        attempts += std::atoi(log.c_str() + at + failure.size() + 2);
        counted++;
    }
    EXPECT_GE(counted, 1) << "no line counted the attempts left out\n" << log.substr(0, 400);
    const int pauses = static_cast<int>(STARVED_SECONDS * std::chrono::seconds(1) / ACCEPT_PAUSE);
    EXPECT_LE(attempts, 2 * pauses) << log.substr(0, 400);
}
