// The teacher's commands, one line each, from the control socket
// (`quorvane ctl`, server/control_socket.h) and from the teacher page
// (/teach, web/teach_page.h): the class list, kicking a student, erasing the
// zombies, removing the robots, clearing the floor, the modes, the lock,
// private and public, a capture, an announcement and the program's end.
// Every action takes the world lock as the operator's keys do and is logged
// with who asked. The reply is one line of JSON: {"ok":true,...} with what
// the command reports, or {"ok":false,"error":"..."}. Runs on the asker's
// thread; a capture waits for the next frame, outside the world lock.
#pragma once

#include <string>
#include <string_view>

// Where a command came from: the teacher page cannot name a file for a
// capture (it writes to the desktop folder), and only the control socket,
// which its owner alone can reach, shows the teacher's token.
enum class teacher_channel { control_socket, teacher_page };

struct teacher_reply {
    std::string json;         // without a line end
    bool stop_after = false;  // `stop`: end the program once the reply is sent
};

// `who` names the asker for the log (the socket's peer, the page's address).
teacher_reply teacher_command(std::string_view line, teacher_channel from, const char* who);

// The commands and their words, for `quorvane ctl help` and the usage.
extern const char* const TEACHER_COMMANDS_HELP;
