// The tournament command (see tournament_command.h).
#include "match/tournament_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/atomic_file.h"
#include "match/program_run.h"
#include "match/tournament_local.h"
#include "match/tournament_page.h"
#include "match/tournament_progress.h"
#include "match/tournament_report.h"
#include "match/tournament_slurm.h"
#include "web/standalone_viewer.h"

namespace {

// The standings files are rewritten at most this often while matches run.
constexpr auto STANDINGS_EVERY = std::chrono::seconds(5);

constexpr const char* USAGE = "Usage: quorvane tournament [--slurm [--slurm-args \"ARGS\"]] TOURNAMENT.json\n";

struct command_line {
    const char* file = nullptr;
    bool slurm = false;
    std::string slurm_args;
};

bool parse(int argc, char** argv, command_line& c)
{
    for (int i = 2; i < argc; i++) {
        const std::string a = argv[i];
        if (a == "--slurm") {
            c.slurm = true;
        } else if (a == "--slurm-args" && i + 1 < argc) {
            c.slurm_args = argv[++i];
        } else if (a.rfind("--slurm-args=", 0) == 0) {
            c.slurm_args = a.substr(std::strlen("--slurm-args="));
        } else if (a.rfind("--", 0) == 0 || c.file) {
            return false;
        } else {
            c.file = argv[i];
        }
    }
    return c.file && (c.slurm || c.slurm_args.empty());
}

// The results folder, made if need be, and held by this tournament alone:
// two tournaments writing the same matches would run them twice.
bool open_results(const tournament_plan& t, std::string& error)
{
    if (mkdir(t.results.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make the results folder " + t.results + ": " + std::strerror(errno);
        return false;
    }
    const std::string lock = t.results + "/tournament.lock";
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot use the results folder " + t.results + ": " + std::strerror(errno);
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        error = "another tournament runs on the results folder " + t.results;
        return false;
    }
    return true; // the descriptor stays open, and the lock with it, until the process ends
}

// The replay viewer that standings.html's replay links open, beside the page;
// written afresh at every start, so it is this program's. Without it the
// matches still run and the standings still count.
void write_viewer(const tournament_plan& t)
{
    std::string error;
    if (!write_standalone_viewer(t.results + "/viewer", error))
        std::fprintf(stderr, "tournament: %s; the replay links of standings.html will not open\n", error.c_str());
}

class standings_files {
public:
    standings_files(const tournament_plan& t, const std::vector<tournament_match>& m) : plan(t), matches(m) {}

    // While running, no more often than STANDINGS_EVERY.
    void write(bool running)
    {
        const auto now = std::chrono::steady_clock::now();
        if (running && written && now - last < STANDINGS_EVERY)
            return;
        written = true;
        last = now;
        const standings s = standings_of(plan, matches);
        std::string error;
        if (!write_file_atomically(plan.results + "/standings.json", standings_json(plan, s, matches), error) ||
            !write_file_atomically(plan.results + "/standings.html", standings_page(plan, s, matches, running), error))
            std::fprintf(stderr, "tournament: %s\n", error.c_str());
    }

private:
    const tournament_plan& plan;
    const std::vector<tournament_match>& matches;
    bool written = false;
    std::chrono::steady_clock::time_point last;
};

// The matches of the tournament as its results folder has them, each one
// not done readied to run; false with the reason when one cannot be.
bool scan(const tournament_plan& t, std::vector<tournament_match>& matches, std::vector<tournament_match*>& pending,
          std::string& error)
{
    for (tournament_match& m : matches) {
        match_read_results(t, m);
        if (m.state == match_state::done)
            continue;
        if (!match_prepare(t, m, error))
            return false;
        m.state = match_state::waiting;
        pending.push_back(&m);
    }
    return true;
}

// The standings on standard output, and what became of the run; the exit status.
int report_end(const tournament_plan& t, const std::vector<tournament_match>& matches, bool stopped)
{
    const standings s = standings_of(t, matches);
    int failed = 0;
    for (const tournament_match& m : matches)
        failed += m.state == match_state::failed ? 1 : 0;
    std::printf("standings (%s, %s): %d of %zu matches done\n%s", format_name(t.format),
                s.system == rating_system::elo ? "Elo" : "TrueSkill", s.counted, matches.size(),
                standings_table(t, s).c_str());
    std::fflush(stdout);
    if (stopped)
        std::fprintf(stderr, "tournament: stopped; the matches not done run at the next start\n");
    else if (failed)
        std::fprintf(stderr, "tournament: %d match%s failed (see standings.html); they run again at the next start\n",
                     failed, failed == 1 ? "" : "es");
    std::fprintf(stderr, "tournament: standings in %s/standings.html\n", t.results.c_str());
    return stopped || failed ? 1 : 0;
}

} // namespace

int tournament_command(int argc, char** argv)
{
    command_line c;
    if (!parse(argc, argv, c)) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    tournament_signals_block();
    tournament_plan t;
    std::string error;
    if (!tournament_plan_read(c.file, t, error) || !open_results(t, error)) {
        std::fprintf(stderr, "quorvane tournament: %s: %s\n", c.file, error.c_str());
        return 1;
    }
    write_viewer(t);
    std::vector<tournament_match> matches = tournament_match_list(t);
    std::vector<tournament_match*> pending;
    if (!scan(t, matches, pending, error)) {
        std::fprintf(stderr, "quorvane tournament: %s\n", error.c_str());
        return 1;
    }
    const std::string where = c.slurm ? "on Slurm" : std::to_string(t.parallel) + " at a time";
    std::fprintf(stderr, "tournament: %s: %s of %zu bots, %zu matches, %zu done already, %zu to run %s; results in %s\n",
                 c.file, format_name(t.format), t.bots.size(), matches.size(), matches.size() - pending.size(),
                 pending.size(), where.c_str(), t.results.c_str());
    tournament_progress progress(t, matches, isatty(STDERR_FILENO));
    standings_files files(t, matches);
    const tournament_events events{[&](int running) { progress.update(running); },
                                   [&](tournament_match& m) {
                                       progress.ended(m);
                                       files.write(true);
                                   }};
    bool stopped = false;
    if (c.slurm) {
        const slurm_outcome o = run_matches_on_slurm(t, c.slurm_args, pending, events, error);
        stopped = o == slurm_outcome::stopped;
        if (o == slurm_outcome::error) {
            // What was done before the cluster failed still counts.
            std::fprintf(stderr, "quorvane tournament: %s\n", error.c_str());
            files.write(false);
            report_end(t, matches, false);
            return 1;
        }
    } else {
        stopped = !run_matches_locally(t, pending, events);
    }
    files.write(false);
    return report_end(t, matches, stopped);
}
