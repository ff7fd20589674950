// Reading a match file (see match_plan.h). Unknown keys are refused too, so a
// misspelt key is a message rather than a default silently taken.
#include "match/match_plan.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits.h>
#include <set>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/regular_file.h"
#include "core/settings.h"
#include "core/world.h"
#include "match/json_reader.h"
#include "match/plan_checks.h"

namespace {

// The limits are also written out as figures in the messages below, so a limit and its message
// change together.
constexpr int MAX_TEAM = 4;
constexpr int MAX_TICK_RATE = 1000;
constexpr int MAX_ROUNDS = 100000;
constexpr double MAX_TICKS = 1e9;
// Stands for the round's number in "record"; round_record_path puts the number in.
constexpr const char* ROUND_MARK = "{round}";
constexpr size_t MATCH_FILE_MAX = 1024 * 1024;

bool is_text(const json_document* v)
{
    // The null test lets callers pass what json_member returned, so a missing key, a wrong type
    // and an empty string are all refused by one check.
    return v && v->is_string() && !v->get_ref<const std::string&>().empty();
}

const std::string& text_of(const json_document& v)
{
    // get_ref throws when the value is not a string, so is_text comes first. The reference points
    // into the document and lives no longer than it.
    return v.get_ref<const std::string&>();
}

// Fills a plan from parsed JSON and stops at the first fault, leaving filled what was read before
// it. match() takes a whole match and hands each entry of "bots" to bot(), which bot_plan_check
// also calls for a single entry.
class checker : public plan_checks {
public:
    using plan_checks::plan_checks;

    bool match(const json_document& doc, match_plan& m)
    {
        if (!doc.is_object())
            return fail("the match must be a JSON object");
        static const std::set<std::string> known = {"mode", "maze",   "rounds", "ticks", "until_one_team",
                                                     "tick_rate", "lockstep", "turn_timeout_ms", "seed", "record",
                                                     "bots"};
        for (const auto& member : doc.items())
            if (!known.count(member.key()))
                return fail("unknown key \"" + member.key() + "\"");
        m.folder = folder;
        // Tells a written "until_one_team": false from a missing key, which the value alone
        // cannot.
        bool until_given = false;
        if (const json_document* v = json_member(doc, "mode")) {
            if (!v->is_string() || (*v != "battle" && *v != "graphics"))
                return fail("\"mode\" must be \"battle\" or \"graphics\"");
            m.battle = *v == "battle";
        }
        if (!flag(doc, "maze", m.maze) || !flag(doc, "until_one_team", m.until_one_team, &until_given))
            return false;
        // The default follows the mode, so "mode" has to be read first: with the key left out, a
        // battle ends at one team and a graphics match does not.
        if (!until_given)
            m.until_one_team = m.battle;
        // The numbers pass through doubles that start from the plan's defaults. A double holds
        // whole numbers exactly well beyond 4294967295, the largest limit here, so converting them
        // back loses nothing.
        double rounds = m.rounds, ticks = static_cast<double>(m.ticks), rate = m.tick_rate, seed = m.seed,
               turn = m.turn_timeout_ms;
        if (!number(doc, "rounds", 1, MAX_ROUNDS, "a whole number from 1 to 100000", rounds) ||
            !number(doc, "ticks", 1, MAX_TICKS, "a whole number from 1 to 1000000000", ticks) ||
            !number(doc, "tick_rate", 1, MAX_TICK_RATE, "a whole number from 1 to 1000", rate) ||
            !number(doc, "turn_timeout_ms", 1, MAX_TURN_TIMEOUT_MS, "a whole number from 1 to 60000", turn) ||
            !number(doc, "seed", 0, UINT_MAX, "a whole number from 0 to 4294967295", seed))
            return false;
        // Converted after all five ranges have passed, since casting a double that does not fit
        // the target type is undefined.
        m.rounds = static_cast<int>(rounds);
        m.ticks = static_cast<long>(ticks);
        m.tick_rate = static_cast<int>(rate);
        m.turn_timeout_ms = static_cast<int>(turn);
        m.seed = static_cast<unsigned>(seed);
        // A tick rate asks for the clock; a turn timeout for lockstep.
        const bool clocked = json_member(doc, "tick_rate") != nullptr;
        // The default that "lockstep" may override. With "tick_rate" alone the match runs by the
        // clock, with neither key in lockstep; "lockstep": false without "tick_rate" runs by the
        // clock at the plan's default rate.
        m.lockstep = !clocked;
        if (!flag(doc, "lockstep", m.lockstep))
            return false;
        if (m.lockstep && clocked)
            return fail("\"tick_rate\" paces a match by the clock: it does not go with \"lockstep\": true");
        if (!m.lockstep && json_member(doc, "turn_timeout_ms"))
            return fail("\"turn_timeout_ms\" is for lockstep matches, and this one has \"lockstep\": false");
        if (const json_document* v = json_member(doc, "record")) {
            if (!is_text(v))
                return fail("\"record\" must be a file name");
            // Without the mark, round_record_path gives the same file for each round. The test
            // needs m.rounds, so it stands after the numbers.
            if (m.rounds > 1 && text_of(*v).find(ROUND_MARK) == std::string::npos)
                return fail("\"record\" must contain {round} when the match has more than one round");
            m.record = absolute(folder, text_of(*v));
        }
        const json_document* bots = json_member(doc, "bots");
        if (!bots || !bots->is_array() || bots->empty())
            return fail("\"bots\" must be a list of at least one bot");
        if (bots->size() > MAX_TURTLE)
            return fail("\"bots\" lists more bots than the field has turtles (30)");
        // Names are compared exactly, so "ann" and "Ann" are two bots. They must differ because
        // bot_log_path tells the logs of one round apart by name alone.
        std::set<std::string> names;
        for (size_t i = 0; i < bots->size(); i++) {
            bot_plan b;
            if (!bot((*bots)[i], static_cast<int>(i) + 1, true, b))
                return false;
            if (!names.insert(b.name).second)
                return fail("two bots are called \"" + b.name + "\"");
            m.bots.push_back(std::move(b));
        }
        return true;
    }

    // One entry of "bots", the k-th (from 1); its team only `with_team`.
    bool bot(const json_document& v, int k, bool with_team, bot_plan& b)
    {
        // Faults name the entry by its place, "bot 2", until its name is known to be good, and
        // from then on as "bot 2 (ann)".
        const std::string which = "bot " + std::to_string(k);
        if (!v.is_object())
            return fail(which + (with_team ? " must be an object with \"name\", \"team\" and \"run\""
                                           : " must be an object with \"name\" and \"run\""));
        // Without with_team, "team" counts as an unknown key and is refused rather than ignored.
        for (const auto& member : v.items())
            if (member.key() != "name" && (member.key() != "team" || !with_team) && member.key() != "run" &&
                member.key() != "dir")
                return fail(which + ": unknown key \"" + member.key() + "\"");
        const json_document* name = json_member(v, "name");
        // size() counts bytes; the loop below admits single-byte ASCII alone, so bytes and
        // characters agree for a name that passes. Bytes above 0x7F fail there whether char is
        // signed (negative, below 0x21) or unsigned (above 0x7E).
        if (!is_text(name) || text_of(*name).size() >= NAME_SIZE)
            return fail(which + ": \"name\" must be a text of 1 to 127 characters");
        // It names the bot's log file too: no '/', which would lead elsewhere.
        for (const char c : text_of(*name))
            if (c < 0x21 || c > 0x7E || c == '/')
                return fail(which + ": \"name\" must be printable ASCII without spaces or '/'");
        b.name = text_of(*name);
        const std::string bot_is = which + " (" + b.name + ")";
        const json_document* team = json_member(v, "team");
        if (with_team && (!team || !whole(*team, 1, MAX_TEAM)))
            return fail(bot_is + ": \"team\" must be a whole number from 1 to 4");
        // The check above has returned already if a wanted team is missing, so the pointer is not
        // null here.
        b.team = with_team ? team->get<int>() : 0;
        const json_document* run = json_member(v, "run");
        if (!run || !run->is_array() || run->empty())
            return fail(bot_is + ": \"run\" must be a command line: a list of words, the program first");
        // The words go to execvpe as they stand, with no shell between: nothing is split or
        // expanded, and a word may contain spaces.
        for (const json_document& word : *run) {
            if (!is_text(&word))
                return fail(bot_is + ": every word of \"run\" must be a non-empty text");
            b.run.push_back(text_of(word));
        }
        // The bot's process changes into this folder before it runs the program, so a program
        // given as "./bot" is looked for here.
        b.dir = folder;
        if (const json_document* dir = json_member(v, "dir")) {
            if (!is_text(dir))
                return fail(bot_is + ": \"dir\" must be a folder");
            b.dir = absolute(folder, text_of(*dir));
        }
        return true;
    }
};

std::string folder_of(const std::string& path)
{
    char resolved[PATH_MAX];
    const std::string::size_type slash = path.rfind('/');
    // "plans/cup.json" gives "plans", "cup.json" gives "." and "/cup.json" gives "/", where
    // cutting at the slash would leave nothing. If realpath fails, the folder is returned
    // unresolved.
    const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    return realpath(dir.c_str(), resolved) ? std::string(resolved) : dir;
}

// The whole of a plan file, which is never larger than MATCH_FILE_MAX: a
// folder, a FIFO or a device (/dev/zero) is refused rather than waited for
// or read until memory runs out.
bool read_match_file(const std::string& path, std::string& text, std::string& error)
{
    std::string why;
    const int fd = open_regular_file(path.c_str(), why);
    if (fd < 0) {
        error = "cannot be read: " + why;
        return false;
    }
    char chunk[64 * 1024];
    ssize_t n = 0;
    // Reading goes on while the text is at most MATCH_FILE_MAX long, so a file of exactly that
    // size reaches its end and passes, while one byte more shows it is too large. An interrupted
    // read appends nothing and is tried again.
    while (text.size() <= MATCH_FILE_MAX && ((n = read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)))
        text.append(chunk, n > 0 ? static_cast<size_t>(n) : 0);
    // Kept before close, which may change errno.
    const int read_error = n < 0 ? errno : 0;
    close(fd);
    if (read_error != 0)
        error = std::string("cannot be read: ") + std::strerror(read_error);
    else if (text.size() > MATCH_FILE_MAX)
        error = "is larger than 1 MB, which no match file needs";
    // The message doubles as the result, so `error` must be empty on entry.
    return error.empty();
}

// The match file's folder and its name without ".json": what its results
// and its bots' logs are named after.
std::string stem_of(const std::string& match_file)
{
    constexpr std::string_view JSON = ".json";
    std::string name = match_file.substr(match_file.rfind('/') + 1);
    // "cup.json" becomes "cup" and "cup.txt" stays whole; a file named just ".json" keeps its
    // name, which would otherwise be empty.
    if (name.size() > JSON.size() && name.ends_with(JSON))
        name.resize(name.size() - JSON.size());
    return folder_of(match_file) + "/" + name;
}

} // namespace

bool match_plan_parse(const std::string& text, const std::string& folder, match_plan& out, std::string& error)
{
    json_document doc;
    if (!json_read(text, doc, error))
        return false;
    // Reset after the JSON has been read: a syntax fault leaves `out` untouched, a fault found by
    // the checker leaves it partly filled.
    out = match_plan{};
    return checker(folder, error).match(doc, out);
}

bool bot_plan_check(const json_document& v, int k, const std::string& folder, bool with_team, bot_plan& out,
                    std::string& error)
{
    out = bot_plan{};
    return checker(folder, error).bot(v, k, with_team, out);
}

bool plan_file_text(const std::string& path, std::string& text, std::string& folder, std::string& error)
{
    // read_match_file appends, so what the caller's string held has to go first.
    text.clear();
    if (!read_match_file(path, text, error))
        return false;
    folder = folder_of(path);
    return true;
}

bool match_plan_read(const std::string& path, match_plan& out, std::string& error)
{
    std::string text, folder;
    if (!plan_file_text(path, text, folder, error) || !match_plan_parse(text, folder, out, error))
        return false;
    // Set here because match_plan_parse gets the folder but not the file's name.
    out.logs = match_logs_folder(path);
    // A round that cannot be recorded would end the match: said before it starts.
    for (int r = 1; !out.record.empty() && r <= out.rounds; r++) {
        // Each round's path is looked at, not just the first, because the mark may stand in the
        // folder part: "run{round}/game" needs run1, run2 and so on.
        const std::string file = round_record_path(out, r);
        const std::string dir = file.substr(0, file.rfind('/') + 1);
        struct stat st;
        if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            error = "\"record\": there is no folder " + dir + " for " + file;
            return false;
        }
    }
    return true;
}


std::string match_logs_folder(const std::string& match_file)
{
    return stem_of(match_file) + ".logs";
}

std::string match_results_path(const std::string& match_file)
{
    return stem_of(match_file) + ".results.json";
}

std::string bot_log_path(const match_plan& m, int round, size_t bot)
{
    // Round 3 of a bot called ann goes to "3-ann.log" in the logs folder. `bot` counts from 0 and
    // must be below the number of bots.
    return m.logs + "/" + std::to_string(round) + "-" + m.bots[bot].name + ".log";
}

std::string round_record_path(const match_plan& m, int round)
{
    std::string path = m.record;
    const std::string n = std::to_string(round);
    // Replaces each mark, going on behind the digits just put in: "g{round}-{round}.rec" in round
    // 12 becomes "g12-12.rec". A path without the mark comes back unchanged.
    for (auto at = path.find(ROUND_MARK); at != std::string::npos; at = path.find(ROUND_MARK, at + n.size()))
        path.replace(at, std::string(ROUND_MARK).size(), n);
    return path;
}
