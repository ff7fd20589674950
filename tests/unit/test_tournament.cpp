// Tournament files and what becomes of them: the checks and their messages,
// the match file each match is run from, its results read back from its
// folder, the standings they add up to, and standings.json and .html.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "core/atomic_file.h"
#include "match/elo.h"
#include "match/match_results.h"  // CANNOT_START
#include "match/tournament_page.h"
#include "match/tournament_report.h"
#include "match/tournament_slurm.h"

namespace {

const char* const LEAGUE = R"({"format": "round_robin", "rounds": 2, "seed": 9, "ticks": 3000, "tick_rate": 500,
  "record": "game.qvr",
  "bots": [{"name": "hunter", "run": ["python3", "hunter.py"]},
           {"name": "spinner", "run": ["python3", "spinner.py"], "dir": "bots"},
           {"name": "team", "run": ["./team"]}]})";

tournament_plan league(const std::string& results = "/league/league-results")
{
    tournament_plan t;
    std::string error;
    EXPECT_TRUE(tournament_plan_parse(LEAGUE, "/league", "league", t, error)) << error;
    t.results = results;
    return t;
}

TEST(TournamentPlan, ReadsTheFileAndMakesEachMatchFile)
{
    const tournament_plan t = league();
    EXPECT_EQ(t.format, tournament_format::round_robin);
    EXPECT_EQ(t.rounds, 2);
    EXPECT_EQ(t.seed, 9u);
    EXPECT_GE(t.parallel, 1);  // the CPUs
    EXPECT_FALSE(t.parallel_given);
    ASSERT_EQ(t.bots.size(), 3u);
    EXPECT_EQ(t.bots[1].dir, "/league/bots");
    std::string error;
    tournament_plan defaults;
    ASSERT_TRUE(tournament_plan_parse(LEAGUE, "/league", "league", defaults, error));
    EXPECT_EQ(defaults.results, "/league/league-results");

    const std::vector<tournament_match> matches = tournament_match_list(t);
    ASSERT_EQ(matches.size(), 6u);
    // The file of the match as `quorvane match` reads it: the settings as
    // written, one round, the match's seed, the bots on the teams of their seats.
    match_plan m;
    ASSERT_TRUE(match_plan_parse(tournament_match_file(t, matches[1].bots, matches[1].seed), "/league/x", m, error))
        << error;
    EXPECT_EQ(m.rounds, 1);
    EXPECT_EQ(m.ticks, 3000);
    EXPECT_EQ(m.tick_rate, 500);
    EXPECT_EQ(m.seed, match_seed(9, 1));
    EXPECT_EQ(round_record_path(m, 1), "/league/x/game.qvr");
    ASSERT_EQ(m.bots.size(), 2u);
    for (size_t seat = 0; seat < 2; seat++) {
        EXPECT_EQ(m.bots[seat].name, t.bots[static_cast<size_t>(matches[1].bots[seat])].name);
        EXPECT_EQ(m.bots[seat].team, int(seat) + 1);
        EXPECT_EQ(m.bots[seat].dir, t.bots[static_cast<size_t>(matches[1].bots[seat])].dir);
    }
}

TEST(TournamentPlan, TheExampleReads)
{
    tournament_plan t;
    std::string error;
    ASSERT_TRUE(tournament_plan_read(EXAMPLES_DIR "/tournament.json", t, error)) << error;
    EXPECT_EQ(t.bots.size(), 3u);
    EXPECT_EQ(tournament_match_list(t).size(), 6u);
    EXPECT_EQ(t.results.substr(t.results.rfind('/')), "/tournament-results");
}

TEST(TournamentPlan, RefusesWithAMessageNamingWhatIsWrong)
{
    const std::string bots = R"("bots": [{"name": "a", "run": ["x"]}, {"name": "b", "run": ["y"]}])";
    struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"{\"format\": \"swiss\", " + bots + "}", "\"format\" must be \"round_robin\", \"melee\" or \"gauntlet\""},
        {"{\"rounds\": 0, " + bots + "}", "\"rounds\" must be a whole number from 1 to 1000"},
        {"{\"parallel\": 0, " + bots + "}", "\"parallel\" must be a whole number from 1 to 1024"},
        {"{\"seed\": 1.5, " + bots + "}", "\"seed\" must be a whole number"},
        {"{\"group_size\": 3, " + bots + "}", "\"group_size\" is for the \"melee\" format only"},
        {"{\"format\": \"melee\", \"group_size\": 5, " + bots + "}", "\"group_size\" must be a whole number from 2 to 4"},
        {"{\"challenger\": \"a\", " + bots + "}", "\"challenger\" is for the \"gauntlet\" format only"},
        {"{\"format\": \"gauntlet\", \"challenger\": \"c\", " + bots + "}", "\"challenger\" must be the name of one"},
        {"{\"results\": \"\", " + bots + "}", "\"results\" must be a folder"},
        {R"({"bots": [{"name": "a", "run": ["x"]}]})", "\"bots\" must be a list of at least two bots"},
        {R"({"bots": [{"name": "a", "run": ["x"]}, {"name": "a", "run": ["y"]}]})", "two bots are called \"a\""},
        {R"({"bots": [{"name": "a", "run": ["x"]}, {"name": "b", "team": 2, "run": ["y"]}]})",
         "bot 2: unknown key \"team\""},
        {R"({"bots": [{"name": "a", "run": ["x"]}, {"name": "b c", "run": ["y"]}]})", "bot 2: \"name\" must be printable"},
        // The match settings, checked as a match file's.
        {"{\"ticks\": 0, " + bots + "}", "\"ticks\" must be a whole number from 1 to 1000000000"},
        {"{\"mode\": \"war\", " + bots + "}", "\"mode\" must be \"battle\" or \"graphics\""},
        {"{\"tiks\": 10, " + bots + "}", "unknown key \"tiks\""},
        {"{\"record\": \"out/m.qvr\", " + bots + "}", "\"record\" must be a file name without a folder"},
        {"{\"rounds\": 1000, \"bots\": [" + std::string(R"({"name": "a", "run": ["x"]}, {"name": "b", "run": ["x"]},)") +
             R"({"name": "c", "run": ["x"]}, {"name": "d", "run": ["x"]}, {"name": "e", "run": ["x"]},)" +
             R"({"name": "f", "run": ["x"]}, {"name": "g", "run": ["x"]}, {"name": "h", "run": ["x"]},)" +
             R"({"name": "i", "run": ["x"]}, {"name": "j", "run": ["x"]}, {"name": "k", "run": ["x"]},)" +
             R"({"name": "l", "run": ["x"]}, {"name": "m", "run": ["x"]}, {"name": "n", "run": ["x"]},)" +
             R"({"name": "o", "run": ["x"]}]})",
         "the tournament would have 105000 matches, more than 100000"},
        {"{\"rounds\": 2,\n \"bots\": [}", "line 2, column 11:"},
    };
    for (const auto& c : cases) {
        tournament_plan t;
        std::string error;
        EXPECT_FALSE(tournament_plan_parse(c.text, "/t", "t", t, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n  gave: " << error;
    }
}

// A results folder of its own, removed afterwards.
class TournamentFolder : public ::testing::Test {
protected:
    std::string folder;
    tournament_plan plan;
    std::vector<tournament_match> matches;

    void SetUp() override
    {
        char pattern[] = "/tmp/quorvane-tournament-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        plan = league(folder);
        matches = tournament_match_list(plan);
    }

    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    // The results file of a one-round match as `quorvane match` writes it
    // (the members the tournament reads): the bots in seat order with their
    // scores, ranked, the first with `detail` when one is given.
    void finish(tournament_match& m, std::vector<long> scores, const std::string& detail = "")
    {
        std::string error;
        ASSERT_TRUE(match_prepare(plan, m, error)) << error;
        json_document bots = json_document::array();
        for (size_t seat = 0; seat < m.bots.size(); seat++) {
            int rank = 1;
            for (const long other : scores)
                rank += other > scores[seat] ? 1 : 0;
            json_document b = {{"name", plan.bots[static_cast<size_t>(m.bots[seat])].name},
                               {"team", seat + 1},
                               {"score", scores[seat]},
                               {"rank", rank},
                               {"status", detail.empty() || seat ? "ok" : "crashed"}};
            if (!detail.empty() && seat == 0)
                b["detail"] = detail;
            bots.push_back(b);
        }
        const json_document results = {{"rounds", {{{"round", 1}, {"ticks", 3000}, {"bots", bots}}}},
                                       {"total", bots}};
        ASSERT_TRUE(write_file_atomically(match_results_path(match_file_path(plan, m)), results.dump(1), error))
            << error;
        match_read_results(plan, m);
    }
};

TEST_F(TournamentFolder, AMatchIsDoneByItsResultsFileAlone)
{
    tournament_match& m = matches[0];
    match_read_results(plan, m);
    EXPECT_EQ(m.state, match_state::waiting);

    finish(m, {40, 130});
    ASSERT_EQ(m.state, match_state::done) << m.failure;
    EXPECT_EQ(m.places, (std::vector<int>{2, 1}));
    EXPECT_EQ(m.scores, (std::vector<long>{40, 130}));
    EXPECT_EQ(m.rounds, 1);
    EXPECT_EQ(match_folder_name(plan, m), "0001");

    // A bot that could not start: the match failed, and is readied again,
    // without what a match killed while writing its results left.
    finish(m, {0, 100}, std::string(CANNOT_START) + "no such program");
    EXPECT_EQ(m.state, match_state::failed);
    EXPECT_NE(m.failure.find("cannot start: no such program"), std::string::npos) << m.failure;
    const std::string part = atomic_part_prefix(match_results_path(match_file_path(plan, m))) + "node7-123";
    std::ofstream(part) << "{\"rou";
    std::string error;
    ASSERT_TRUE(match_prepare(plan, m, error)) << error;
    match_read_results(plan, m);
    EXPECT_EQ(m.state, match_state::waiting);
    EXPECT_FALSE(std::ifstream(part).good());

    // Results of the match as an earlier tournament file had it: not this one's.
    finish(m, {40, 130});
    ASSERT_EQ(m.state, match_state::done);
    plan.match_settings["ticks"] = 2999;
    match_read_results(plan, m);
    EXPECT_EQ(m.state, match_state::waiting);
    plan.match_settings["ticks"] = 3000;

    // Results that are not a match's.
    std::ofstream(match_results_path(match_file_path(plan, m))) << "{\"rounds\": [";
    match_read_results(plan, m);
    EXPECT_EQ(m.state, match_state::failed);
    EXPECT_NE(m.failure.find("cannot be read"), std::string::npos) << m.failure;
}

TEST_F(TournamentFolder, StandingsAddUpTheMatchesDoneInTheirOrder)
{
    // Six matches of three bots: hunter wins all, spinner and team share
    // both of theirs; the last match has not run, one failed.
    ASSERT_EQ(matches.size(), 6u);
    const std::map<std::string, long> strength = {{"hunter", 200}, {"spinner", 50}, {"team", 50}};
    for (size_t i = 0; i < 4; i++) {
        std::vector<long> scores;
        for (const int b : matches[i].bots)
            scores.push_back(strength.at(plan.bots[static_cast<size_t>(b)].name));
        finish(matches[i], scores);
    }
    finish(matches[4], {0, 100}, std::string(CANNOT_START) + "gone");
    const standings s = standings_of(plan, matches);
    EXPECT_EQ(s.system, rating_system::elo);
    EXPECT_EQ(s.counted, 4);
    ASSERT_EQ(s.table.size(), 3u);
    const bot_standing& first = s.table[0];
    EXPECT_EQ(plan.bots[static_cast<size_t>(first.bot)].name, "hunter");
    double total = 0;
    int games = 0;
    for (const bot_standing& b : s.table) {
        total += b.rating;
        games += b.matches;
        EXPECT_TRUE(std::isfinite(b.uncertainty));
        EXPECT_EQ(s.history[static_cast<size_t>(b.bot)].size(), 5u);  // before the first match and after each
    }
    EXPECT_NEAR(total, 3 * ELO_START, 1e-9);  // Elo moves points from loser to winner
    EXPECT_EQ(games, 8);
    EXPECT_GT(first.rating, ELO_START);
    // The first two meetings: hunter against spinner and against team.
    const int hunter = first.bot;
    EXPECT_EQ(first.wins, first.matches);
    EXPECT_EQ(first.score, 200 * first.matches);
    for (const bot_standing& b : s.table)
        if (b.bot != hunter) {
            EXPECT_EQ(s.points[static_cast<size_t>(hunter)][static_cast<size_t>(b.bot)],
                      s.meetings[static_cast<size_t>(hunter)][static_cast<size_t>(b.bot)]);
            EXPECT_EQ(s.points[static_cast<size_t>(b.bot)][static_cast<size_t>(hunter)], 0);
        }
    // The first match alone: the winner gains exactly K/2 from equals.
    std::vector<tournament_match> one(matches.begin(), matches.begin() + 1);
    const standings after_one = standings_of(plan, one);
    EXPECT_DOUBLE_EQ(after_one.table[0].rating, ELO_START + ELO_K / 2);
    EXPECT_EQ(after_one.table[2].matches, 0);  // the bot yet to play comes last
    EXPECT_TRUE(std::isinf(after_one.table[2].uncertainty));

    // standings.json: the table, the history, the pairings and every match.
    json_document doc;
    std::string error;
    ASSERT_TRUE(json_read(standings_json(plan, after_one, one), doc, error)) << error;
    EXPECT_EQ(doc["rating"], "elo");
    EXPECT_EQ(doc["standings"][0]["rating"], ELO_START + ELO_K / 2);
    EXPECT_TRUE(doc["standings"][2]["uncertainty"].is_null());
    EXPECT_EQ(doc["history"][plan.bots[0].name].size(), 2u);
    EXPECT_EQ(doc["pairings"].size(), 2u);
    EXPECT_EQ(doc["results"][0]["recordings"][0], "0001/game.qvr");
    const std::string results = match_results_path(match_file_path(plan, matches[0]));
    EXPECT_EQ(doc["results"][0]["results"], "0001" + results.substr(results.rfind('/')));
}

TEST_F(TournamentFolder, MeleesAreRatedByTrueSkill)
{
    plan.format = tournament_format::melee;
    plan.group_size = 3;
    matches = tournament_match_list(plan);
    finish(matches[0], {10, 20, 30});
    const standings s = standings_of(plan, matches);
    EXPECT_EQ(s.system, rating_system::trueskill);
    // The published three-player example: 31.675, 25.000, 18.325.
    EXPECT_NEAR(s.table[0].rating, 31.675, 0.001);
    EXPECT_NEAR(s.table[2].rating, 18.325, 0.001);
    EXPECT_EQ(s.table[0].bot, matches[0].bots[2]);
    EXPECT_EQ(rating_text(s, s.table[1]), "25.0 \u00b1 6.2");
}

TEST_F(TournamentFolder, ThePageShowsThePlotTheMatrixAndLinksToTheReplays)
{
    plan.bots[2].name = "<b>&";
    finish(matches[0], {100, 0});
    finish(matches[1], {0, 100}, std::string(CANNOT_START) + "gone");
    const standings s = standings_of(plan, matches);
    const std::string page = standings_page(plan, s, matches, true);
    EXPECT_NE(page.find("http-equiv=\"refresh\""), std::string::npos);
    EXPECT_EQ(standings_page(plan, s, matches, false).find("http-equiv=\"refresh\""), std::string::npos);
    EXPECT_NE(page.find("<svg"), std::string::npos);
    // A line for each of the two bots that played, none for the third.
    size_t lines = 0;
    for (size_t at = page.find("class=\"rating\""); at != std::string::npos; at = page.find("class=\"rating\"", at + 1))
        lines++;
    EXPECT_EQ(lines, 2u);
    EXPECT_NE(page.find("1.00 <small>(1)</small>"), std::string::npos);
    EXPECT_NE(page.find("0.00 <small>(1)</small>"), std::string::npos);
    EXPECT_NE(page.find("href=\"viewer/index.html?replay=../0001/game.qvr\""), std::string::npos);
    const std::vector<std::string> logs = match_bot_logs(plan, matches[0]);
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0].substr(0, 5), "0001/");
    EXPECT_NE(page.find("href=\"" + logs[1] + "\""), std::string::npos);
    EXPECT_NE(page.find("failed: bot "), std::string::npos);
    EXPECT_EQ(page.find("<b>&"), std::string::npos);
    EXPECT_NE(page.find("&lt;b&gt;&amp;"), std::string::npos);
}

TEST_F(TournamentFolder, SlurmTasksRunTheirMatchesOnceAndFailWithoutResults)
{
    std::vector<tournament_match*> pending;
    for (tournament_match& m : matches)
        pending.push_back(&m);
    // Six matches in at most four tasks: every match in one task.
    const std::string list = slurm_task_list(plan, pending, 4);
    EXPECT_EQ(list, "0001 0005\n0002 0006\n0003\n0004\n");
    EXPECT_EQ(slurm_task_list(plan, pending, 1000), "0001\n0002\n0003\n0004\n0005\n0006\n");

    // The task script run as Slurm would, with a stand-in for the program
    // that notes each match it runs and leaves no results for match 3.
    for (tournament_match& m : matches) {
        std::string error;
        ASSERT_TRUE(match_prepare(plan, m, error)) << error;
    }
    const std::string results = match_results_path(match_file_path(plan, matches[0]));
    const std::string results_name = results.substr(results.rfind('/') + 1);
    const std::string program = folder + "/it's a program";
    std::ofstream(program) << "#!/bin/sh\n"
                              "echo \"$2\" >> '" << folder << "/ran'\n"
                              "case $2 in 0003/*) exit 1;; esac\n"
                              "echo '{}' > \"${2%/match.json}/" << results_name << "\"\n";
    chmod(program.c_str(), 0755);
    std::ofstream(folder + "/tasks") << list;
    std::ofstream(folder + "/task.sh") << slurm_batch_script(plan, program, folder + "/tasks");
    std::ofstream(folder + "/0005/" + results_name) << "{}";  // done before
    auto task = [&](int k) {
        return std::system(("cd / && SLURM_ARRAY_TASK_ID=" + std::to_string(k) + " sh '" + folder + "/task.sh'").c_str());
    };
    EXPECT_EQ(task(0), 0);
    EXPECT_NE(task(2), 0);
    EXPECT_EQ(task(0), 0);  // run again: nothing left to do
    std::ifstream ran(folder + "/ran");
    const std::string runs{std::istreambuf_iterator<char>(ran), std::istreambuf_iterator<char>()};
    EXPECT_EQ(runs, "0001/match.json\n0003/match.json\n");
}

} // namespace
