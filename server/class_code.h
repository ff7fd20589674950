// The class code (--class-code, --class-code-file, or made up by --class):
// a client's first command must be "A CODE", and until it has sent the right
// code no turtle is born for it, every other command answers ERR, and a
// connection that has not sent it within CODE_PATIENCE is closed. Wrong codes
// are logged without the code and counted per address: past
// WRONG_CODES_ALLOWED in WRONG_CODE_WINDOW the connection is closed and the
// address is refused until the window ends. Loaded at start-up, before the
// server thread; afterwards everything here runs on the server thread with
// the world lock held.
#pragma once

#include <netinet/in.h>
#include <string>
#include <vector>

constexpr double CODE_PATIENCE = 10.0;     // seconds from connect to the right code
constexpr int WRONG_CODES_ALLOWED = 5;     // per address and window
constexpr double WRONG_CODE_WINDOW = 60.0; // seconds
constexpr int CLASS_CODE_GROUPS = 2;       // a made-up code: two groups of four symbols

// Takes the code from the settings (or makes one for --class); false, with
// the reason in `error`, when the file cannot be read or the code is not valid.
bool class_code_load(std::string& error);
// The code, empty when the field has none.
const std::string& class_code();

// A match's bots: codes[k] admits bot k, in place of a class code. A wrong
// code then ends its connection at once (no bot guesses) without barring the
// address the bots share. `admitted` is told each turtle a code gave, with
// the bot's number (world lock held), before any command of it runs.
void class_codes_for_bots(const std::vector<std::string>& codes, void (*admitted)(int bot, int tid));

// Whether a client must send a code before it gets a turtle. Any thread:
// the server looks without the world lock, while a match sets its bots'
// codes under it.
bool class_code_required();

// Whether connections from this address are refused for its wrong codes now.
bool class_code_barred(const sockaddr_in& peer, double now);

// Command A from client `c`: the result code of its reply. The right code
// from a client without a turtle gives it one (or, when none can be born,
// ends its connection after the reply).
int class_code_command(int c, const char* given, double now);

// Whether client `c` has been waiting for its code too long (logged when it
// has): the connection manager then closes it.
bool class_code_overdue(int c, double now);
