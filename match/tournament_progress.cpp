// The tournament's progress (see tournament_progress.h).
#include "match/tournament_progress.h"

#include <cstdio>

#include "match/tournament_report.h"
#include "match/tournament_standings.h"

namespace {

// Reports on standard error how far a tournament is, from a match list that its caller owns and
// keeps up to date. ended counts a finished match and prints a line for it, or on a terminal
// redraws the whole picture; update stores the number running and redraws on a terminal only. Both
// show progress_line, which takes its estimate from time_left. Times are cut to two units, so 3725
// seconds read "1 h 2 min".
std::string duration_text(long seconds)
{
    if (seconds < 60)
        return std::to_string(seconds) + " s";
    if (seconds < 3600)
        return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
    return std::to_string(seconds / 3600) + " h " + std::to_string(seconds % 3600 / 60) + " min";
}

std::string bots_of(const tournament_plan& t, const tournament_match& m)
{
    std::string out;
    for (const int b : m.bots)
        out += (out.empty() ? "" : ", ") + t.bots[static_cast<size_t>(b)].name;
    return out;
}

// Who ended first: one name, or the names that shared first place.
std::string first_of(const tournament_plan& t, const tournament_match& m)
{
    std::string out;
    for (size_t seat = 0; seat < m.bots.size(); seat++)
        if (m.places[seat] == 1)
            out += (out.empty() ? "" : " and ") + t.bots[static_cast<size_t>(m.bots[seat])].name;
    return out + " first";
}

} // namespace

// Plan and list are kept by reference and must outlive this object; states the caller sets in the
// list show at the next output.
tournament_progress::tournament_progress(const tournament_plan& t, const std::vector<tournament_match>& list,
                                         bool on_terminal)
    : plan(t), matches(list), terminal(on_terminal)
{
}

std::string tournament_progress::time_left() const
{
    int waiting = 0;
    for (const tournament_match& m : matches)
        waiting += m.state == match_state::waiting ? 1 : 0;
    if (ended_here == 0 || waiting == 0)
        return "";
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    // Wall time per match ended in this run, times the matches still waiting. Matches that run
    // side by side are thereby allowed for. With 4 ended in 120 s and 6 waiting, 30 * 6 gives
    // "about 3 min 0 s left".
    return "about " + duration_text(static_cast<long>(elapsed / ended_here * waiting + 0.5)) + " left";
}

std::string tournament_progress::progress_line() const
{
    int done = 0, failed = 0;
    for (const tournament_match& m : matches) {
        done += m.state == match_state::done ? 1 : 0;
        failed += m.state == match_state::failed ? 1 : 0;
    }
    std::string line = "tournament: " + std::to_string(done) + " of " + std::to_string(matches.size()) +
                       " matches done";
    if (failed)
        line += ", " + std::to_string(failed) + " failed";
    if (running_now)
        line += ", " + std::to_string(running_now) + " running";
    const std::string left = time_left();
    return line + (left.empty() ? "" : "; " + left);
}

void tournament_progress::ended(const tournament_match& m)
{
    ended_here++;
    if (terminal) {
        redraw();
        return;
    }
    const std::string what = m.state == match_state::done ? first_of(plan, m) : "failed: " + m.failure;
    // progress_line opens with "tournament: " too, so those 12 characters are skipped; the two
    // texts must stay alike. The temporary string lives until fprintf has returned.
    std::fprintf(stderr, "tournament: match %d (%s): %s; %s\n", m.index + 1, bots_of(plan, m).c_str(), what.c_str(),
                 progress_line().c_str() + std::string("tournament: ").size());
}

void tournament_progress::update(int running)
{
    running_now = running;
    if (terminal)
        redraw();
}

void tournament_progress::redraw()
{
    // Back to the top of the last picture, which is cleared, then the new one.
    if (lines_drawn)
        std::fprintf(stderr, "\033[%dF\033[J", lines_drawn);
    const std::string picture = progress_line() + "\n" + standings_table(plan, standings_of(plan, matches));
    std::fputs(picture.c_str(), stderr);
    std::fflush(stderr);
    // The picture ends in a newline, so its newlines tell how far up the next redraw must go: a
    // progress line, a heading and 3 bots make 5.
    lines_drawn = 0;
    for (const char c : picture)
        lines_drawn += c == '\n' ? 1 : 0;
}
