// The teacher's token, which the teacher page (/teach) asks for: made up at
// start-up by --class, or the first line of --teacher-token-file. It is never
// written to the log; `quorvane ctl token` shows it to its owner. Loaded
// before any thread starts, then only read.
#pragma once

#include <string>
#include <string_view>

constexpr int TEACHER_TOKEN_GROUPS = 6; // a made-up token: 120 bits

// False, with the reason in `error`, when the file cannot be read or its
// line is not a valid secret (core/secrets.h).
bool teacher_token_load(std::string& error);
// The token, empty when none is configured.
const std::string& teacher_token();
// Whether `given` is the token (never, without one), in constant time.
bool teacher_token_matches(std::string_view given);
