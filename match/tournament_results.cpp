// The results folder (see tournament_results.h).
#include "match/tournament_results.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

#include "core/atomic_file.h"
#include "match/match_results.h"

namespace {

// Works out the state of each match from the files in its folder. tournament_match_list makes the
// matches, all waiting; match_prepare readies a folder before a run, and match_read_results looks
// into it afterwards, or when a tournament is taken up again, and sets the state with the places
// and scores or the reason for a failure. Every path starts from match_folder, which numbers the
// folder by the match's index, so all calls must be given the same plan.
std::string read_all(const std::string& path, bool& ok)
{
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    return ok ? std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()} : "";
}

// The total of a bot's results entry; false when it is not one.
bool read_total(const json_document& entry, std::string& name, int& rank, long& score)
{
    const json_document* n = json_member(entry, "name");
    const json_document* r = json_member(entry, "rank");
    const json_document* s = json_member(entry, "score");
    // The outputs are written only once all three members have the right type.
    if (!n || !n->is_string() || !r || !r->is_number_integer() || !s || !s->is_number_integer())
        return false;
    name = n->get<std::string>();
    rank = r->get<int>();
    score = s->get<long>();
    return true;
}

// Why a match does not count though its results are there; "" when it does.
std::string results_fault(const tournament_plan& t, const json_document& doc, tournament_match& m)
{
    const json_document* rounds = json_member(doc, "rounds");
    const json_document* total = json_member(doc, "total");
    if (!rounds || !rounds->is_array() || !total || !total->is_array())
        return "its results hold no rounds and no total";
    // The rounds are searched before the totals, so a match with a bot that could not start fails
    // even if every bot has a total.
    for (const json_document& round : *rounds) {
        const json_document* bots = json_member(round, "bots");
        for (size_t i = 0; bots && bots->is_array() && i < bots->size(); i++) {
            const json_document& bot = (*bots)[i];
            const json_document* detail = json_member(bot, "detail");
            // rfind from position 0 can match only at the very start, so this asks whether the
            // detail begins with CANNOT_START.
            if (detail && detail->is_string() && detail->get_ref<const std::string&>().rfind(CANNOT_START, 0) == 0)
                return "bot " + bot.value("name", std::string("?")) + " " + detail->get<std::string>();
        }
    }
    // Both lists are reset, so nothing of an earlier reading stays in them.
    m.places.assign(m.bots.size(), 0);
    m.scores.assign(m.bots.size(), 0);
    for (size_t seat = 0; seat < m.bots.size(); seat++) {
        // Seats are matched to totals by name, so the totals may come in any order.
        const std::string& wanted = t.bots[static_cast<size_t>(m.bots[seat])].name;
        bool found = false;
        for (const json_document& entry : *total) {
            std::string name;
            int rank = 0;
            long score = 0;
            if (read_total(entry, name, rank, score) && name == wanted) {
                m.places[seat] = rank;
                m.scores[seat] = score;
                found = true;
            }
        }
        if (!found)
            return "its results do not name bot " + wanted;
    }
    m.rounds = static_cast<int>(rounds->size());
    return "";
}

std::string number_width(const tournament_plan& t, int index)
{
    // The width is that of the highest number, but at least 4: index 6 is "0007" among 45 matches
    // and "00007" among 12000. With equal widths the folders sort by name in match order.
    const size_t count = tournament_matches(t).size();
    const size_t width = std::max<size_t>(4, std::to_string(count).size());
    std::string n = std::to_string(index + 1);
    return std::string(width > n.size() ? width - n.size() : 0, '0') + n;
}

// The part files a match killed while writing its results left.
void remove_parts(const std::string& results)
{
    const std::string prefix = atomic_part_prefix(results.substr(results.rfind('/') + 1));
    const std::string folder = results.substr(0, results.rfind('/'));
    // A folder that cannot be opened is passed over; the part files are not worth failing for.
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent* e = readdir(dir))
        if (std::string(e->d_name).rfind(prefix, 0) == 0)
            unlink((folder + "/" + e->d_name).c_str());
    closedir(dir);
}

} // namespace

std::vector<tournament_match> tournament_match_list(const tournament_plan& t)
{
    std::vector<tournament_match> list;
    for (const seating& bots : tournament_matches(t)) {
        tournament_match m;
        // The list's size before the push is the index. The seed follows from it and the
        // tournament's seed alone, so a resumed run gives each match its old seed.
        m.index = static_cast<int>(list.size());
        m.bots = bots;
        m.seed = match_seed(t.seed, m.index);
        list.push_back(std::move(m));
    }
    return list;
}

std::string match_folder(const tournament_plan& t, const tournament_match& m)
{
    return t.results + "/" + number_width(t, m.index);
}

std::string match_file_path(const tournament_plan& t, const tournament_match& m)
{
    return match_folder(t, m) + "/match.json";
}

std::string match_log_path(const tournament_plan& t, const tournament_match& m)
{
    return match_folder(t, m) + "/match.log";
}

void match_read_results(const tournament_plan& t, tournament_match& m)
{
    bool there = false;
    const std::string text = read_all(match_results_path(match_file_path(t, m)), there);
    // Set before the early returns, so a match without results, or with those of another match
    // file, counts as still to be run.
    m.state = match_state::waiting;
    if (!there)
        return;
    // Results of another match file (the tournament file changed since: other
    // settings, another command line for a bot) are not this match's.
    bool file_there = false;
    // A match file that is missing reads as empty text, which differs from the expected one as
    // well.
    if (read_all(match_file_path(t, m), file_there) != tournament_match_file(t, m.bots, m.seed))
        return;
    json_document doc;
    std::string fault;
    if (!json_read(text, doc, fault))
        fault = "its results cannot be read: " + fault;
    else
        fault = results_fault(t, doc, m);
    m.state = fault.empty() ? match_state::done : match_state::failed;
    m.failure = fault;
}

bool match_prepare(const tournament_plan& t, const tournament_match& m, std::string& error)
{
    const std::string folder = match_folder(t, m);
    // mkdir makes one level only, so the results folder itself must be there already. A match
    // folder from an earlier run is used again.
    if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make " + folder + ": " + std::strerror(errno);
        return false;
    }
    // The old results must go before the new match file is written. The other way round, a stop in
    // between would leave them beside a match file that fits the plan, and match_read_results
    // would count them.
    const std::string results = match_results_path(match_file_path(t, m));
    if (unlink(results.c_str()) != 0 && errno != ENOENT) {
        error = "cannot remove " + results + ": " + std::strerror(errno);
        return false;
    }
    remove_parts(results);
    return write_file_atomically(match_file_path(t, m), tournament_match_file(t, m.bots, m.seed), error);
}

std::string match_log_last_line(const tournament_plan& t, const tournament_match& m)
{
    constexpr std::streamoff TAIL = 4096;
    // Opened at its end, so that tellg gives the size. Only the last 4096 bytes are read: a log of
    // 10000 bytes from 5904 on.
    std::ifstream in(match_log_path(t, m), std::ios::binary | std::ios::ate);
    if (!in)
        return "";
    const std::streamoff size = in.tellg();
    in.seekg(std::max<std::streamoff>(0, size - TAIL));
    std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Closing newlines go first, or the last line would come out empty. If no newline is left,
    // rfind gives npos, npos + 1 is 0 and the whole text is returned; a line longer than the part
    // read loses its start.
    while (!log.empty() && log.back() == '\n')
        log.pop_back();
    return log.substr(log.rfind('\n') + 1);
}
