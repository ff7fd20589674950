// The command interpreter: dispatches one framed command on its first
// character and returns its result code (-1 refused or unknown, 0 done,
// 1..17 a query type whose text the reply carries).
#pragma once

int interpret_command(const char* command, int c);
