// Running a tournament's matches through Slurm: the matches are written into
// a task list, and one `sbatch --array` job runs them on the cluster's nodes,
// each task its share of the matches one after another, each match a
// `quorvane match` writing into the match's folder of the shared results
// folder (one that every node sees at the same path). The tournament then
// watches the folder for results and `squeue` for the tasks: a task that
// ends in failure (or whose node dies) is requeued once, and the matches it
// left without results fail. A match is done only by its results file, so
// a task that ran twice still counts each of its matches once. A signal
// cancels the array. The caller's thread.
#pragma once

#include <string>
#include <vector>

#include "match/tournament_local.h"

enum class slurm_outcome { finished, stopped, error };

// `slurm_args`: further sbatch words (partition, account, time ...),
// separated by spaces.
slurm_outcome run_matches_on_slurm(const tournament_plan& t, const std::string& slurm_args,
                                   const std::vector<tournament_match*>& pending, const tournament_events& events,
                                   std::string& error);

// The task list and the batch script of an array: each task's line holds
// the folders (relative to the results folder) of its matches; at most
// `max_tasks` tasks, the matches dealt round among them.
std::string slurm_task_list(const tournament_plan& t, const std::vector<tournament_match*>& pending, size_t max_tasks);
std::string slurm_batch_script(const tournament_plan& t, const std::string& program, const std::string& task_list);

// A word quoted for the shell, whatever it holds.
std::string shell_quoted(const std::string& word);
