// `quorvane match MATCH.json`: the rounds of a match on a field of its own,
// without a window and without drawing, on free ports. Each round sets the
// field up, records it when the match file asks for that, starts every bot
// (app/round_bots.h) with the field's address, its name, its team and a
// code of its own in its environment, runs the frames in lockstep (the turns
// of server/lockstep_turn.h between them) or at the match's tick rate until
// the round's ticks are done, one team is left, or no bot plays any more, and
// then stops the bots it started by their ids. At the end the results go to
// standard output as a table and beside the match file as NAME.results.json.
#pragma once

// The exit status: 0 when the match ran to its end, 1 when the match file is
// invalid (with a message naming what) or the field cannot be opened. A match
// ended by SIGTERM or SIGINT stops its bots and exits with 1.
int match_run(const char* match_file);
