// Slurm (see tournament_slurm.h).
#include "match/tournament_slurm.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

#include "core/atomic_file.h"
#include "match/program_run.h"
#include "match/tournament_report.h"

namespace {

// Slurm's default MaxArraySize is 1001: task numbers 0 to 1000.
constexpr size_t MAX_TASKS = 1000;
// The pause handed to the signal wait at the top of every turn of the watch, so a stop signal and
// the next squeue poll share one wait.
constexpr int POLL_MS = 2000;
// How long a job just submitted may be missing from squeue, and how many
// polls in a row squeue may fail, before the tournament gives up on it.
constexpr auto FIRST_SIGHTING = std::chrono::seconds(60);
// At one poll every 2000 ms, 30 failures in a row come to about a minute, plus the time squeue
// itself takes. One good answer sets the count back to 0.
constexpr int SQUEUE_FAILURES = 30;

// States in which a task will still run (or runs).
const std::set<std::string> ACTIVE = {"PENDING",  "RUNNING",   "CONFIGURING", "COMPLETING", "REQUEUED",
                                      "RESIZING", "SUSPENDED", "REQUEUE_HOLD", "REQUEUE_FED", "SIGNALING",
                                      "STAGE_OUT", "STOPPED"};
// Ends that earn a task its one requeue: not a clean end, nor a cancel.
const std::set<std::string> FAILURES = {"FAILED",     "NODE_FAIL", "TIMEOUT",      "BOOT_FAIL",
                                        "PREEMPTED",  "DEADLINE",  "OUT_OF_MEMORY"};

// One row of squeue's answer: the state as Slurm spells it, matched against the sets above, and
// how often the task was started again (0 on its first run).
struct task_state {
    std::string state;
    int restarts = 0;
};

std::vector<std::string> words_of(const std::string& text)
{
    // Splits at any run of white space and knows no quoting: "-p long  -t 60" gives four words,
    // and an argument holding a blank cannot be passed this way.
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}

std::string first_line(const std::string& text)
{
    // Without a newline find gives npos, and substr then takes the whole text; empty text stays
    // empty.
    return text.substr(0, text.find('\n'));
}

// True only for a program that exited by itself with status 0; an end by a signal counts as
// failure. `error` then comes either from program_output, when that itself fails, or from the
// first line the program wrote to stderr.
bool run(const std::vector<std::string>& argv, std::string& out, std::string& error)
{
    std::string err;
    int status = 0;
    if (!program_output(argv, out, err, status, error))
        return false;
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    error = argv[0] + " failed" + (err.empty() ? "" : ": " + first_line(err));
    return false;
}

// The array's files are numbered, so that a later run's never overwrite
// those an earlier array may still read.
int next_array_number(const std::string& folder)
{
    // With array-1.tasks and array-2.tasks present this gives 3. The .tasks file is the first one
    // a run writes, so a run that got no further than that still uses up its number.
    int n = 1;
    for (struct stat st; stat((folder + "/array-" + std::to_string(n) + ".tasks").c_str(), &st) == 0;)
        n++;
    return n;
}

// An earlier run's array that is still in the queue, or "".
std::string earlier_array_running(const std::string& folder, int arrays)
{
    // `arrays` is the number about to be used, so the earlier ones are 1 to arrays - 1. One
    // without a .job file has no recorded job to ask about and is passed over.
    for (int n = 1; n < arrays; n++) {
        std::FILE* f = std::fopen((folder + "/array-" + std::to_string(n) + ".job").c_str(), "r");
        if (!f)
            continue;
        char job[64] = "";
        const bool read = std::fgets(job, sizeof job, f) != nullptr;
        std::fclose(f);
        std::string out, error;
        // fgets keeps the newline, hence first_line before the id becomes an argument. With -h
        // there is no header, so any output at all means that a task is still listed.
        if (read && run({"squeue", "-h", "-j", first_line(job), "-o", "%T"}, out, error) && !out.empty())
            return first_line(job);
    }
    return "";
}

class array_watch {
public:
    array_watch(const tournament_plan& t, const std::string& j, const std::vector<tournament_match*>& p,
                const std::vector<int>& task_of, const tournament_events& e)
        : plan(t), job(j), pending(p), task(task_of), events(e)
    {
    }

    // Each turn waits, reports new results, then asks squeue about the tasks. It ends on a stop
    // signal, on too many squeue failures, or once no task is left to run.
    slurm_outcome watch(std::string& error)
    {
        const auto submitted = std::chrono::steady_clock::now();
        for (;;) {
            const int signal = tournament_signal_wait(POLL_MS);
            if (tournament_stop_signal(signal)) {
                std::string out, ignored;
                run({"scancel", job}, out, ignored);
                return slurm_outcome::stopped;
            }
            // Done before squeue is asked, so that finished matches are reported even while squeue
            // is failing.
            collect_results();
            std::map<int, task_state> tasks;
            bool known = true;
            if (!query(tasks, known)) {
                if (++squeue_failures >= SQUEUE_FAILURES) {
                    error = "squeue failed " + std::to_string(SQUEUE_FAILURES) + " times in a row: " + last_error;
                    return slurm_outcome::error;
                }
                continue;
            }
            squeue_failures = 0;
            // Stays true once any task was listed; from then on an empty answer means that the
            // tasks are gone, not that they have yet to appear.
            seen = seen || !tasks.empty();
            if (!seen && known && std::chrono::steady_clock::now() - submitted < FIRST_SIGHTING)
                continue;
            int running = 0;
            bool active = false;
            for (const auto& [k, s] : tasks) {
                running += s.state == "RUNNING" ? 1 : 0;
                active = active || ACTIVE.count(s.state) || look_after(k, s);
            }
            events.running(running);
            if (!active) {
                // A task may write its last results after the collection above and end before
                // squeue answers. Reading once more, now that nothing runs, keeps such a match
                // from being settled as one without results.
                collect_results();
                settle_the_rest();
                return slurm_outcome::finished;
            }
        }
    }

private:
    // The plan, pending list, task numbers and events are held by reference and must outlive the
    // watch; only the job id is a copy.
    const tournament_plan& plan;
    const std::string job;
    const std::vector<tournament_match*>& pending;
    const std::vector<int>& task;  // each pending match's task
    const tournament_events& events;
    std::set<int> requeued, cancelled;
    bool seen = false;
    int squeue_failures = 0;
    // Why the latest query failed, from program_output or squeue's stderr; watch puts it into its
    // final error.
    std::string last_error;

    // The tasks as squeue has them; `known` false once the job has left
    // slurmctld's memory (or was never there).
    bool query(std::map<int, task_state>& tasks, bool& known)
    {
        std::string out, err;
        int status = 0;
        // -r gives each array task its own row, and -t all keeps ended tasks listed, without which
        // a failure would not be seen. The widths leave a blank between the fields for >> to split
        // at: OUT_OF_MEMORY, the longest state in the sets above, takes 13 of 16.
        if (!program_output({"squeue", "-h", "-r", "-j", job, "-t", "all", "-O",
                             "ArrayTaskID:12,State:16,RestartCnt:8"},
                            out, err, status, last_error))
            return false;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            // An invalid job id is an answer, not a failure: query then returns true with no
            // tasks, which lets the watch finish. Any other bad exit returns false and counts
            // towards SQUEUE_FAILURES.
            known = err.find("Invalid job id") == std::string::npos;
            last_error = first_line(err);
            return !known;
        }
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            int k = 0;
            task_state s;
            // A row that does not read as number, word, number is dropped.
            if (fields >> k >> s.state >> s.restarts)
                tasks[k] = s;
        }
        return true;
    }

    // A task that failed is requeued once (it then counts as active until
    // squeue shows it again); one that Slurm itself requeued a second time
    // (its node died twice) is cancelled. True while the task is to run.
    bool look_after(int k, const task_state& s)
    {
        std::string out, error;
        if (ACTIVE.count(s.state) && s.restarts >= 2 && !cancelled.count(k)) {
            cancelled.insert(k);
            std::fprintf(stderr, "tournament: Slurm task %d was started %d times; it is cancelled\n", k,
                         s.restarts + 1);
            run({"scancel", job + "_" + std::to_string(k)}, out, error);
            return false;
        }
        // A restart that Slurm made by itself uses up the one requeue: FAILED with 0 restarts goes
        // on, FAILED with 1 does not.
        if (!FAILURES.count(s.state) || s.restarts > 0 || requeued.count(k))
            return false;
        // Noted before scontrol is tried, so that a refused requeue is not attempted again at the
        // next poll.
        requeued.insert(k);
        if (!run({"scontrol", "requeue", job + "_" + std::to_string(k)}, out, error)) {
            std::fprintf(stderr, "tournament: Slurm task %d ended %s and cannot be requeued: %s\n", k,
                         s.state.c_str(), error.c_str());
            return false;
        }
        // Slurm holds a task requeued soon after it ended for two minutes;
        // its node is fine or it would not be given it. Not at once, though:
        // a node refuses a batch job whose credential was made within the
        // second (its clock's grain) in which the killed attempt's was
        // revoked, and that refusal would count as the task's second failure.
        run({"scontrol", "update", "JobId=" + job + "_" + std::to_string(k), "StartTime=now+2"}, out, error);
        std::fprintf(stderr, "tournament: Slurm task %d ended %s; it runs once more\n", k, s.state.c_str());
        return true;
    }

    void collect_results()
    {
        // Only waiting matches are read, so one whose state has changed is not read or reported
        // again at later polls.
        for (tournament_match* m : pending) {
            if (m->state != match_state::waiting)
                continue;
            match_read_results(plan, *m);
            if (m->state != match_state::waiting)
                events.ended(*m);
        }
    }

    void settle_the_rest()
    {
        // `pending` and `task` run in parallel: the same index gives the match and the task that
        // had it, for a reason such as "its Slurm task 812_3 ended".
        for (size_t i = 0; i < pending.size(); i++) {
            tournament_match& m = *pending[i];
            if (m.state != match_state::waiting)
                continue;
            match_settle(plan, m, "its Slurm task " + job + "_" + std::to_string(task[i]) + " ended");
            events.ended(m);
        }
    }
};

} // namespace

std::string shell_quoted(const std::string& word)
{
    // Inside single quotes the shell takes everything literally except the quote itself, which is
    // written by closing, adding an escaped quote and opening again: it's becomes 'it'\''s'. An
    // empty word becomes '', still one argument.
    std::string out = "'";
    for (const char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string slurm_task_list(const tournament_plan& t, const std::vector<tournament_match*>& pending, size_t max_tasks)
{
    // Five matches and two tasks give lines with matches 0 2 4 and 1 3. An empty list yields empty
    // text, as the loop with its modulo never runs; otherwise max_tasks must be at least 1. Blanks
    // separate the folders and the batch script splits there, so a folder name must hold none.
    const size_t tasks = std::min(pending.size(), max_tasks);
    std::vector<std::string> lines(tasks);
    for (size_t i = 0; i < pending.size(); i++)
        lines[i % tasks] += (lines[i % tasks].empty() ? "" : " ") + match_folder_name(t, *pending[i]);
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

std::string slurm_batch_script(const tournament_plan& t, const std::string& program, const std::string& task_list)
{
    // Only the last part of the path is used; MATCH merely fills the folder's place, so that the
    // file name is still decided by match_results_path alone.
    const std::string results = match_results_path("MATCH/match.json");
    const std::string results_name = results.substr(results.rfind('/') + 1);
    // Tasks count from 0 but sed's lines from 1, hence the + 1. The task list is opened after the
    // cd, so its path must not depend on the starting folder. A non-zero exit is what makes Slurm
    // show the task as FAILED, which look_after answers with a requeue.
    return "#!/bin/sh\n"
           "# One task of a tournament's job array, written by quorvane tournament: its\n"
           "# matches one after the other, each skipped when its results are there (a\n"
           "# task run again after a failure). It fails when a match left no results.\n"
           "cd " + shell_quoted(t.results) + " || exit 1\n"
           "failed=0\n"
           "for match in $(sed -n \"$((SLURM_ARRAY_TASK_ID + 1))p\" " + shell_quoted(task_list) + "); do\n"
           "    [ -e \"$match/" + results_name + "\" ] && continue\n"
           "    " + shell_quoted(program) + " match \"$match/match.json\" > \"$match/match.log\" 2>&1\n"
           "    [ -e \"$match/" + results_name + "\" ] || failed=1\n"
           "done\n"
           "exit $failed\n";
}

slurm_outcome run_matches_on_slurm(const tournament_plan& t, const std::string& slurm_args,
                                   const std::vector<tournament_match*>& pending, const tournament_events& events,
                                   std::string& error)
{
    // Must come first: with no matches, tasks - 1 below would wrap round to a huge array range.
    if (pending.empty())
        return slurm_outcome::finished;
    const std::string folder = t.results + "/slurm";
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make " + folder + ": " + std::strerror(errno);
        return slurm_outcome::error;
    }
    const int n = next_array_number(folder);
    const std::string earlier = earlier_array_running(folder, n);
    if (!earlier.empty()) {
        error = "the job array of an earlier run (job " + earlier + ") is still in Slurm's queue: wait for it, or "
                "cancel it (scancel " + earlier + ")";
        return slurm_outcome::error;
    }
    const std::string base = folder + "/array-" + std::to_string(n);
    const std::string tasks_text = slurm_task_list(t, pending, MAX_TASKS);
    // Has to be the same minimum that slurm_task_list takes, so that the array's range fits the
    // lines of the list: 1500 matches give tasks 0 to 999, the first 500 of them with two matches.
    const size_t tasks = std::min(pending.size(), MAX_TASKS);
    // Both files must be in place before sbatch, as a task may start at once.
    if (!write_file_atomically(base + ".tasks", tasks_text, error) ||
        !write_file_atomically(base + ".sh", slurm_batch_script(t, this_program(), base + ".tasks"), error))
        return slurm_outcome::error;
    std::string array = "--array=0-" + std::to_string(tasks - 1);
    // A suffix such as %4 lets at most four tasks of the array run at a time.
    if (t.parallel_given)
        array += "%" + std::to_string(t.parallel);
    std::vector<std::string> sbatch = {"sbatch", "--parsable", array, "--requeue", "--job-name=quorvane-tournament",
                                       "--output=" + base + "-%a.out"};
    // The caller's words go before the script's name, since sbatch hands whatever follows it to
    // the script as arguments.
    for (const std::string& w : words_of(slurm_args))
        sbatch.push_back(w);
    sbatch.push_back(base + ".sh");
    std::string out;
    if (!run(sbatch, out, error))
        return slurm_outcome::error;
    // --parsable prints the id alone or id;cluster, so "812;west" is cut to "812".
    const std::string job = first_line(out).substr(0, first_line(out).find(';'));
    if (!write_file_atomically(base + ".job", job + "\n", error))
        return slurm_outcome::error;
    std::fprintf(stderr, "tournament: Slurm job %s: %zu matches in %zu tasks\n", job.c_str(), pending.size(), tasks);
    std::vector<int> task_of(pending.size());
    // Repeats the dealing of slurm_task_list; if one changes, the other must too, or failures
    // would name the wrong task.
    for (size_t i = 0; i < pending.size(); i++)
        task_of[i] = static_cast<int>(i % tasks);
    return array_watch(t, job, pending, task_of, events).watch(error);
}
