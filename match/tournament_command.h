// `quorvane tournament [--slurm [--slurm-args "ARGS"]] TOURNAMENT.json`:
// reads the tournament, finds in its results folder the matches already
// done, runs the others (here, `parallel` at a time, or as a Slurm job
// array), shows the progress and the standings as they go, and writes
// standings.json and standings.html into the results folder. One thread.
#pragma once

// The exit status: 0 when every match is done; 1 when the file is not
// valid, the results folder cannot be used, a match failed (the rest were
// run), or a signal stopped the tournament; 2 for a wrong command line.
int tournament_command(int argc, char** argv);
