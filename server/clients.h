// The client table: one record per turtle connection, its socket, the bytes
// it sent that have not run yet and the replies that wait for its socket.
// The server thread owns the records; the frame's end also clears
// `frame_wait` (atomic) and `trail_owed`, with the world lock held as the
// server thread holds it while it runs a client's commands.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>

#include "core/settings.h"

// The table's records; settings.max_clients of them (10 unless --max-clients
// says otherwise) are in use at most.
constexpr int MAX_CLIENT = MOST_CLIENTS;
constexpr int LINE_SIZE = 512;        // pending bytes plus a terminating zero
constexpr int RECEIVE_SIZE = 512;     // bytes read by one receive

struct client {
    int sock;                         // -1 when the record is free
    sockaddr_in peer;
    int32_t tid;                      // -1 when the record is free, or no turtle yet (class_code.h)
    char line[LINE_SIZE];
    int32_t line_len;
    std::atomic<int32_t> frame_wait;  // paced commands since the last frame
    int32_t trail_owed;               // a frame was owed before the next command
    int32_t overlong;                 // discarding a command too long for `line`
    int32_t backlog;                  // `line` may hold complete commands not yet run
    char unread[RECEIVE_SIZE];        // received bytes not yet appended to `line`
    int32_t unread_len;
    int32_t out_start, out_len;       // replies waiting for the socket (server/output.h)
    int32_t send_failed;              // its waiting replies passed OUTPUT_LIMIT
    int32_t peer_gone;                // a send found the connection broken
    int32_t close_after_turn;         // closed once its turn's replies are sent
    double admit_by;                  // with tid -1: closed at this time unless it sent the class code
    std::chrono::steady_clock::time_point heard_at; // its last bytes, or its connection
    double connected_at;              // server/client_activity.h
    int64_t activity_second;
    int32_t commands_this_second, commands_last_second;
};

extern client clients[MAX_CLIENT];
extern int32_t client_count;
