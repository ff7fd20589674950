// Reading a tournament file (see tournament_plan.h). The match settings are
// not checked here key by key: a match file made of them is read by the
// match files' own reader, so a tournament takes exactly the keys a match
// takes, with the same messages.
#include "match/tournament_plan.h"

#include "match/plan_checks.h"

#include <sched.h>
#include <set>

namespace {

// Turns a tournament's JSON text into a checked plan, and a plan into its list of matches and the
// match file of each. tournament_plan_read loads the text and its folder for
// tournament_plan_parse, where the checker stops at the first fault and leaves the message in the
// caller's error string. The order of checks counts: the bots come before the challenger, who is
// looked up among them, and a trial match file comes last, as it needs all the rest. The matches
// are not stored in the plan but worked out again at each call.
constexpr int MAX_ROUNDS = 1000;
constexpr int MAX_PARALLEL = 1024;
constexpr size_t MAX_MATCHES = 100000;
constexpr int MAX_GROUP = 4;  // the field's teams

// The tournament's own keys; every other one is a match setting. "rounds",
// "seed" and "bots" mean the tournament's here.
const std::set<std::string> TOURNAMENT_KEYS = {"format", "group_size", "challenger", "rounds", "seed",
                                               "parallel", "results", "bots"};

// Counts the CPUs in this process's affinity mask, which can be fewer than the machine has. If the
// mask cannot be read the answer is 1, so the default stays a number that "parallel" may have.
int usable_cpus()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return std::max(1, CPU_COUNT(&set));
    return 1;
}

class checker : public plan_checks {
public:
    using plan_checks::plan_checks;

    // A false return can leave t partly filled, so it is of use only after true.
    bool tournament(const json_document& doc, const std::string& stem, tournament_plan& t)
    {
        if (!doc.is_object())
            return fail("the tournament must be a JSON object");
        t.folder = folder;
        t.match_settings = json_document::object();
        // Every key not known here is passed on, even a misspelt one; the trial read in settings
        // then judges it.
        for (const auto& member : doc.items())
            if (!TOURNAMENT_KEYS.count(member.key()))
                t.match_settings[member.key()] = member.value();
        if (!format(doc, t) || !count(doc, "rounds", 1, MAX_ROUNDS, t.rounds) ||
            !count(doc, "seed", 0, UINT32_MAX, t.seed))
            return false;
        // The CPU count has to be in place before count runs, which keeps it when the file has no
        // "parallel".
        t.parallel = usable_cpus();
        t.parallel_given = json_member(doc, "parallel") != nullptr;
        if (!count(doc, "parallel", 1, MAX_PARALLEL, t.parallel))
            return false;
        // A file cup.json in /srv/games gets /srv/games/cup-results unless "results" names another
        // folder.
        t.results = folder + "/" + stem + "-results";
        if (const json_document* v = json_member(doc, "results")) {
            if (!v->is_string() || v->get_ref<const std::string&>().empty())
                return fail("\"results\" must be a folder");
            t.results = absolute(folder, v->get_ref<const std::string&>());
        }
        return bots(doc, t) && roles(doc, t) && settings(t);
    }

private:
    // A whole number from lo to hi into n, which holds the default.
    template <typename N> bool count(const json_document& doc, const char* key, double lo, double hi, N& n)
    {
        const std::string what = "a whole number from " + std::to_string(long(lo)) + " to " + std::to_string(long(hi));
        // A double holds every uint32_t exactly, so even the largest seed, 4294967295, survives
        // the way there and back.
        double x = static_cast<double>(n);
        if (!number(doc, key, lo, hi, what.c_str(), x))
            return false;
        n = static_cast<N>(x);
        return true;
    }

    bool format(const json_document& doc, tournament_plan& t)
    {
        const json_document* v = json_member(doc, "format");
        if (!v)
            return true;
        // A value that is no string equals none of the three names and ends in the refusal.
        if (*v == "round_robin")
            t.format = tournament_format::round_robin;
        else if (*v == "melee")
            t.format = tournament_format::melee;
        else if (*v == "gauntlet")
            t.format = tournament_format::gauntlet;
        else
            return fail("\"format\" must be \"round_robin\", \"melee\" or \"gauntlet\"");
        return true;
    }

    bool bots(const json_document& doc, tournament_plan& t)
    {
        const json_document* list = json_member(doc, "bots");
        if (!list || !list->is_array() || list->size() < 2)
            return fail("\"bots\" must be a list of at least two bots");
        // Names must differ because bots are later found by name: the challenger in roles, each
        // seat's score in a results file, and the rating histories in the JSON report.
        std::set<std::string> names;
        for (size_t i = 0; i < list->size(); i++) {
            bot_plan b;
            if (!bot_plan_check((*list)[i], static_cast<int>(i) + 1, folder, false, b, error))
                return false;
            if (!names.insert(b.name).second)
                return fail("two bots are called \"" + b.name + "\"");
            t.bots.push_back(std::move(b));
        }
        return true;
    }

    // The keys that belong to one format only.
    bool roles(const json_document& doc, tournament_plan& t)
    {
        if (json_member(doc, "group_size") && t.format != tournament_format::melee)
            return fail("\"group_size\" is for the \"melee\" format only");
        // For the other formats the key is known to be absent by now, so this keeps the default.
        if (!count(doc, "group_size", 2, MAX_GROUP, t.group_size))
            return false;
        if (const json_document* v = json_member(doc, "challenger")) {
            if (t.format != tournament_format::gauntlet)
                return fail("\"challenger\" is for the \"gauntlet\" format only");
            // What is stored is the index, not the name. Without the key it stays 0, so the first
            // bot listed is the challenger.
            size_t i = 0;
            while (i < t.bots.size() && !(v->is_string() && *v == t.bots[i].name))
                i++;
            if (i == t.bots.size())
                return fail("\"challenger\" must be the name of one of the bots");
            t.challenger = static_cast<int>(i);
        }
        // The limit is held against the real list, so it fits every format without a formula for
        // each. A round robin of 20 bots has 190 pairs: 500 rounds make 95000 matches and pass,
        // 600 make 114000 and are refused.
        const size_t matches = tournament_matches(t).size();
        if (matches > MAX_MATCHES)
            return fail("the tournament would have " + std::to_string(matches) + " matches, more than " +
                        std::to_string(MAX_MATCHES) + ": fewer \"rounds\" or bots");
        return true;
    }

    // The settings as one of the matches has them, read by the match files'
    // reader. Each match records into its own folder.
    bool settings(const tournament_plan& t)
    {
        if (const json_document* record = json_member(t.match_settings, "record"))
            if (record->is_string() && record->get_ref<const std::string&>().find('/') != std::string::npos)
                return fail("\"record\" must be a file name without a folder: each match records into a folder "
                            "of its own");
        // The parsed plan is thrown away; only its success or its message counts. The first match
        // can speak for all, since their files differ only in seed and bots, and each bot has been
        // checked already. front() needs a list that is not empty, hence the earlier demand for
        // two bots and one round at least.
        match_plan m;
        return match_plan_parse(tournament_match_file(t, tournament_matches(t).front(), t.seed), folder, m, error);
    }
};

std::string file_stem(const std::string& path)
{
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole path is the name.
    // "cups/spring.v2.json" gives "spring.v2"; ".json", whose only dot comes first, is kept whole.
    std::string name = path.substr(path.rfind('/') + 1);
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

} // namespace

bool tournament_plan_parse(const std::string& text, const std::string& folder, const std::string& stem,
                           tournament_plan& out, std::string& error)
{
    json_document doc;
    if (!json_read(text, doc, error))
        return false;
    // A reused plan is emptied first, else its old bots would stay in front of the new ones.
    out = tournament_plan{};
    return checker(folder, error).tournament(doc, stem, out);
}

bool tournament_plan_read(const std::string& path, tournament_plan& out, std::string& error)
{
    std::string text, folder;
    return plan_file_text(path, text, folder, error) &&
           tournament_plan_parse(text, folder, file_stem(path), out, error);
}

// A match's position in this list gives it its number, its folder and its seed, so the same plan
// must give the same order at each call.
std::vector<seating> tournament_matches(const tournament_plan& t)
{
    const int bots = static_cast<int>(t.bots.size());
    switch (t.format) {
    case tournament_format::melee:
        return melee_groups(bots, t.group_size, t.rounds, t.seed);
    case tournament_format::gauntlet:
        return gauntlet_pairings(bots, t.challenger, t.rounds);
    case tournament_format::round_robin:
        break;
    }
    return round_robin_pairings(bots, t.rounds);
}

std::string tournament_match_file(const tournament_plan& t, const seating& bots, uint32_t seed)
{
    // match_read_results compares this text byte for byte with the file in the match's folder, so
    // a change to the keys or the layout here makes finished matches count as waiting again.
    json_document m = t.match_settings;
    m["rounds"] = 1;
    m["seed"] = seed;
    m["bots"] = json_document::array();
    for (size_t seat = 0; seat < bots.size(); seat++) {
        // Seating {2, 0} puts the third bot of the file on team 1 and the first on team 2.
        const bot_plan& b = t.bots[static_cast<size_t>(bots[seat])];
        m["bots"].push_back({{"name", b.name}, {"team", seat + 1}, {"run", b.run}, {"dir", b.dir}});
    }
    return m.dump(2) + "\n";
}
