// Shared set-up for the GL-free tests: a fresh world, turtles placed by hand,
// and turtle clients whose connections are socket pairs.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "core/log.h"
#include "core/random.h"
#include "core/settings.h"
#include "core/world.h"
#include "server/connections.h"
#include "server/framing.h"
#include "server/output.h"
#include "sim/lifecycle.h"
#include "sim/walls.h"
#include "sim/scene_field.h"
#include "sim/world_frame.h"

// The log lines of a stretch of a test: lines still queued from before are
// written out first, and the queue is flushed again before the capture ends.
inline void capture_log()
{
    log_flush();
    testing::internal::CaptureStderr();
}

inline std::string captured_log()
{
    log_flush();
    return testing::internal::GetCapturedStderr();
}

// The scene the tests' frames fill: large, so in static storage.
inline frame_scene& test_scene()
{
    static frame_scene scene;
    return scene;
}

// The field as it stands, as a frame would leave it in its scene.
inline const frame_scene& field_now()
{
    scene_take_field(test_scene());
    return test_scene();
}

// One field step, as a frame runs it; its scene.
inline const frame_scene& run_frame()
{
    world_frame(test_scene());
    return test_scene();
}

class world_test : public ::testing::Test {
protected:
    world_test() { std::fill(std::begin(peer_end), std::end(peer_end), -1); }

    void SetUp() override
    {
        world_clear();
        settings = program_settings{};
        reset_clients();
        random_use_sequence(nullptr, 0);
        random_seed(1);
    }

    void TearDown() override
    {
        for (int i = 0; i < MAX_CLIENT; i++) {
            if (clients[i].sock >= 0)
                close(clients[i].sock);
            if (peer_end[i] >= 0)
                close(peer_end[i]);
            peer_end[i] = -1;
        }
        reset_clients();
        random_use_sequence(nullptr, 0);
    }

    // An ordinary turtle at a given place, as a client's turtle or (owner -1) a robot.
    static int place(int tid, double x, double y, double head = 0, int owner = 0)
    {
        turtle_init(x, y, head, tid, owner);
        if (tid >= turtle_count)
            turtle_count = tid + 1;
        return tid;
    }

    static int place_kind(int tid, double x, double y, uint32_t kind)
    {
        place(tid, x, y, 0, -1);
        turtles[tid].flags = flag::alive | kind;
        return tid;
    }

    // A wall from (x1, y1) to (x2, y2): front face with its left-hand normal,
    // then the back face, as the wall table stores every wall.
    static void put_wall(double x1, double y1, double x2, double y2)
    {
        double len = std::hypot(x2 - x1, y2 - y1);
        double nx = -(y2 - y1) / len, ny = (x2 - x1) / len;
        walls[wall_count++] = wall{x1, y1, x2, y2, nx, ny, 0};
        walls[wall_count++] = wall{x2, y2, x1, y1, -nx, -ny, wall_flag::back_face};
    }

    // Client record `c` driving turtle `tid`; the test holds the other end.
    int connect_client(int c, int tid)
    {
        int pair[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        clients[c].sock = pair[0];
        clients[c].tid = tid;
        turtles[tid].owner = c;
        client_count++;
        peer_end[c] = pair[1];
        return c;
    }

    // Everything the server has sent to client `c` so far.
    std::string sent_to(int c)
    {
        std::string out;
        char buf[4096];
        for (;;) {
            ssize_t n = recv(peer_end[c], buf, sizeof buf, MSG_DONTWAIT);
            if (n <= 0)
                break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }

    // Frames bytes received from client `c`, every command they complete,
    // and sends the replies as the end of the server's turn does.
    static void feed_all(int c, const std::string& bytes)
    {
        int budget = INT_MAX;
        feed_client_bytes(c, bytes.data(), static_cast<int>(bytes.size()), budget);
        output_flush(c);
    }

    // Sends one command line from client `c` and returns what it was answered.
    std::string command(int c, const std::string& line)
    {
        feed_all(c, line + "\n");
        return sent_to(c);
    }

    int peer_end[MAX_CLIENT];
};
