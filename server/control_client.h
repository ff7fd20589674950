// `quorvane ctl [--port N | --control PATH] [--json] COMMAND [WORDS]...`:
// sends one teacher's command (server/teacher_commands.h) to the control
// socket of the field on that turtle port (server/control_socket.h) and
// prints the reply, as text for people or, with --json, the reply line as
// it came. Exit status 0 when the command was done, 1 when it was refused or
// the field could not be reached, 2 for a wrong command line.
#pragma once

int control_client_run(int argc, char** argv);
