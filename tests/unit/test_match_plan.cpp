// Match files and match results: what a match file may say and the message
// that names what is wrong when it says something else; the results as a
// table and as JSON that reads back with every field.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "match/json_reader.h"
#include "match/match_results.h"
#include "match/match_plan.h"
#include "core/notice.h"

namespace {

// This plan is shared by both plan-parsing tests below and by the results test, so a change of
// value here has to be carried into all three. It gives "tick_rate" and therefore runs by the
// clock: adding a turn timeout or "lockstep": true would make it a refused file. Only the second
// bot has a "dir", which leaves the first to show the default.
const char* const EXAMPLE = R"({"mode": "battle", "rounds": 3, "ticks": 6000, "tick_rate": 500, "seed": 7,
  "record": "match-{round}.qvr",
  "bots": [{"name": "hunter", "team": 1, "run": ["python3", "examples/hunter.py"]},
           {"name": "spinner", "team": 2, "run": ["python3", "examples/spinner.py"], "dir": "/opt/bots"}]})";

// The second argument of match_plan_parse is the folder that relative paths start from. A bot
// without "dir" gets that folder itself, while an absolute "dir" is kept as written.
TEST(MatchPlan, ReadsTheExampleWithPathsFromItsFolder)
{
    match_plan m;
    std::string error;
    ASSERT_TRUE(match_plan_parse(EXAMPLE, "/home/me/league", m, error)) << error;
    EXPECT_TRUE(m.battle);
    EXPECT_FALSE(m.maze);
    EXPECT_EQ(m.rounds, 3);
    EXPECT_EQ(m.ticks, 6000);
    EXPECT_EQ(m.tick_rate, 500);
    EXPECT_EQ(m.seed, 7u);
    EXPECT_TRUE(m.until_one_team); // battle's default
    ASSERT_EQ(m.bots.size(), 2u);
    EXPECT_EQ(m.bots[0].name, "hunter");
    EXPECT_EQ(m.bots[0].team, 1);
    EXPECT_EQ(m.bots[0].run, (std::vector<std::string>{"python3", "examples/hunter.py"}));
    EXPECT_EQ(m.bots[0].dir, "/home/me/league");
    EXPECT_EQ(m.bots[1].dir, "/opt/bots");
    // The folder is put before the relative record name, and {round} becomes the plain number
    // without padding, so round 2 gives match-2 and round 12 gives match-12.
    EXPECT_EQ(round_record_path(m, 2), "/home/me/league/match-2.qvr");
    EXPECT_EQ(round_record_path(m, 12), "/home/me/league/match-12.qvr");

    // The same m is parsed into again on purpose. Three rounds, battle mode and a record path are
    // still in it, and the checks below hold only if the parser puts absent keys back to their
    // defaults.
    ASSERT_TRUE(match_plan_parse(R"({"mode": "graphics", "bots": [{"name": "a", "team": 4, "run": ["x"]}]})", "/m",
                                 m, error))
        << error;
    EXPECT_FALSE(m.battle);
    EXPECT_FALSE(m.until_one_team); // nobody dies in graphics mode
    EXPECT_EQ(m.rounds, 1);
    EXPECT_TRUE(m.record.empty());
    EXPECT_TRUE(m.lockstep);       // a file without a tick rate
    EXPECT_EQ(m.turn_timeout_ms, 20);
}

// The pace follows from whichever key is present: a tick rate alone means the clock, a turn
// timeout alone means lockstep, and an explicit "lockstep": false means the clock even without a
// tick rate. Keys that contradict each other are refused rather than ranked.
TEST(MatchPlan, ATickRateAsksForTheClockAndATurnTimeoutForLockstep)
{
    // This is a member without the outer braces, so that each text can put its own keys in front
    // and close the object itself.
    const std::string bot = R"("bots": [{"name": "a", "team": 1, "run": ["x"]}])";
    match_plan m;
    std::string error;
    ASSERT_TRUE(match_plan_parse(EXAMPLE, "/m", m, error)) << error;
    EXPECT_FALSE(m.lockstep);
    ASSERT_TRUE(match_plan_parse("{\"turn_timeout_ms\": 250, " + bot + "}", "/m", m, error)) << error;
    EXPECT_TRUE(m.lockstep);
    EXPECT_EQ(m.turn_timeout_ms, 250);
    ASSERT_TRUE(match_plan_parse("{\"lockstep\": false, " + bot + "}", "/m", m, error)) << error;
    EXPECT_FALSE(m.lockstep);
    const std::pair<std::string, const char*> refused[] = {
        {"{\"lockstep\": true, \"tick_rate\": 500, " + bot + "}", "\"tick_rate\" paces a match by the clock"},
        {"{\"lockstep\": false, \"turn_timeout_ms\": 50, " + bot + "}", "\"turn_timeout_ms\" is for lockstep"},
        {"{\"turn_timeout_ms\": 0, " + bot + "}", "\"turn_timeout_ms\" must be a whole number from 1 to 60000"},
        {"{\"lockstep\": 1, " + bot + "}", "\"lockstep\" must be true or false"},
    };
    for (const auto& [text, message] : refused) {
        EXPECT_FALSE(match_plan_parse(text, "/m", m, error)) << text;
        EXPECT_NE(error.find(message), std::string::npos) << text << "\n  gave: " << error;
    }
}

// Each text has one thing wrong, and the expected piece of the message must lead a user to it: a
// line and column for syntax, the key's name for a bad value, and the bot's number, with its name
// in some cases, for a fault inside the list.
TEST(MatchPlan, RefusesWithAMessageNamingWhatIsWrong)
{
    // A complete and valid bot, so the refusal can only come from what stands around it. Listed
    // twice, it makes the case of two equal names.
    const std::string bot = R"({"name": "a", "team": 1, "run": ["x"]})";
    // Columns count from 1. A repeated key is reported at the closing quote of its second
    // appearance: in the one-line bot text the second "name" fills columns 50 to 55, hence column
    // 55. The last two rows meet at the depth limit: exactly MAX_JSON_DEPTH brackets pass the
    // reader and fail only as not being an object, while one more is stopped at column 65, which
    // ties the row to a limit of 64.
    struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"", "line 1, column 1: syntax error while parsing value - unexpected end of input"},
        {"{\"rounds\": 2,\n \"bots\": [}", "line 2, column 11: syntax error while parsing value - unexpected '}'"},
        {"{\"rounds\": 2} x", "expected end of input"},
        {"[1, 2]", "must be a JSON object"},
        {"{\"round\": 2, \"bots\": [" + bot + "]}", "unknown key \"round\""},
        {"{\"mode\": \"war\", \"bots\": [" + bot + "]}", "\"mode\" must be \"battle\" or \"graphics\""},
        {"{\"rounds\": 0, \"bots\": [" + bot + "]}", "\"rounds\" must be a whole number"},
        {"{\"ticks\": 2.5, \"bots\": [" + bot + "]}", "\"ticks\" must be a whole number"},
        {"{\"tick_rate\": 1001, \"bots\": [" + bot + "]}", "\"tick_rate\" must be a whole number from 1 to 1000"},
        {"{\"seed\": -1, \"bots\": [" + bot + "]}", "\"seed\""},
        {"{\"maze\": \"yes\", \"bots\": [" + bot + "]}", "\"maze\" must be true or false"},
        {"{\"rounds\": 2, \"record\": \"m.qvr\", \"bots\": [" + bot + "]}", "must contain {round}"},
        {"{\"bots\": []}", "\"bots\" must be a list of at least one bot"},
        {"{\"bots\": [" + bot + ", " + bot + "]}", "two bots are called \"a\""},
        {R"({"bots": [{"name": "a b", "team": 1, "run": ["x"]}]})", "bot 1: \"name\" must be printable"},
        {R"({"bots": [{"name": "../a", "team": 1, "run": ["x"]}]})", "without spaces or '/'"},
        {R"({"bots": [{"name": "a", "team": 5, "run": ["x"]}]})", "bot 1 (a): \"team\" must be"},
        {R"({"bots": [{"name": "a", "team": 1, "run": "python3 x.py"}]})", "bot 1 (a): \"run\" must be a command"},
        {R"({"bots": [{"name": "a", "team": 1, "run": ["x"], "cmd": 1}]})", "bot 1: unknown key \"cmd\""},
        {R"({"bots": [{"name": "a", "team": 1, "run": ["x"], "name": "b"}]})",
         "line 1, column 55: the key \"name\" is given twice"},
        {"{\"rounds\": 2,\n\"rounds\": 3}", "line 2, column 8: the key \"rounds\" is given twice"},
        {std::string(MAX_JSON_DEPTH, '[') + std::string(MAX_JSON_DEPTH, ']'), "must be a JSON object"},
        {"\n" + std::string(MAX_JSON_DEPTH + 1, '['), "line 2, column 65: nested too deeply"},
    };
    for (const auto& c : cases) {
        // A fresh plan and message for each case, so that text left by an earlier refusal cannot
        // satisfy a later check.
        match_plan m;
        std::string error;
        EXPECT_FALSE(match_plan_parse(c.text, "/m", m, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n  gave: " << error;
    }
}

TEST(MatchPlan, ReadsOnlyARegularFileOfAtMostOneMegabyte)
{
    // The process number keeps two runs at the same time out of each other's folder.
    const std::string folder = ::testing::TempDir() + "quorvane-match-" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // reader that did not find out the kind of file first would hang the test. The big file is 50
    // bytes of JSON and 1048576 blanks, over the limit by the length of the object; its stream is
    // a temporary, closed and flushed before anything reads the file.
    const std::string fifo = folder + "/nobody-writes.json", big = folder + "/big.json";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Valid JSON all the same: blanks after the object.
    std::ofstream(big) << R"({"bots": [{"name": "a", "team": 1, "run": ["x"]}]})" << std::string(1024 * 1024, ' ');
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {folder, "cannot be read: a folder, not a file"},
        {fifo, "cannot be read: not a regular file (a pipe, a socket or a device)"},
        {"/dev/zero", "cannot be read: not a regular file (a pipe, a socket or a device)"},
        {big, "is larger than 1 MB, which no match file needs"},
        {folder + "/missing.json", "cannot be read: No such file or directory"},
    };
    for (const auto& c : cases) {
        match_plan m;
        std::string error;
        EXPECT_FALSE(match_plan_read(c.path, m, error)) << c.path;
        // The whole message is compared, not a piece of it, so it must not contain the path.
        EXPECT_EQ(error, c.message) << c.path;
    }
    // rmdir removes only an empty folder, so both files have to go first.
    std::remove(fifo.c_str());
    std::remove(big.c_str());
    rmdir(folder.c_str());
}

TEST(MatchResults, TotalsRanksAndJsonWithEveryField)
{
    std::vector<round_result> rounds(2);
    rounds[0].round = 1;
    rounds[0].ticks = 6000;
    // The values are positional: name, team, score and hits come first, status and detail last. A
    // field added in the middle of bot_result would shift them here.
    rounds[0].bots = {{"hunter", 1, 133, 3, 0, 2, 0, "ok", ""}, {"spinner", 2, 40, 0, 1, 0, 0, "ok", ""},
                      {"lazy", 3, 40, 0, 0, 0, 0, "never connected", ""}};
    rounds[1].round = 2;
    rounds[1].ticks = 812;
    rounds[1].bots = {{"hunter", 1, 0, 0, 1, 0, 0, "crashed", "exit status 1"}, {"spinner", 2, 150, 5, 0, 1, 0, "ok", ""},
                      {"lazy", 3, 0, 0, 0, 0, 0, "never connected", ""}};
    for (round_result& r : rounds)
        rank_bots(r.bots);
    EXPECT_EQ(rounds[0].bots[0].rank, 1);
    EXPECT_EQ(rounds[0].bots[1].rank, 2);
    EXPECT_EQ(rounds[0].bots[2].rank, 2); // equal scores share the rank
    // Scores add up over the rounds: hunter 133 + 0, spinner 40 + 150 = 190, lazy 40 + 0. The
    // totals stay in list order, so spinner is still at index 1 although its rank is 1.
    const std::vector<bot_result> total = match_totals(rounds);
    ASSERT_EQ(total.size(), 3u);
    EXPECT_EQ(total[1].name, "spinner");
    EXPECT_EQ(total[1].score, 190);
    EXPECT_EQ(total[1].hits, 5);
    EXPECT_EQ(total[1].rank, 1);
    EXPECT_EQ(total[0].status, "crashed in round 2");
    EXPECT_EQ(total[2].status, "never connected in rounds 1, 2");

    json_document doc;
    std::string error;
    match_plan m;
    ASSERT_TRUE(match_plan_parse(EXAMPLE, "/m", m, error)) << error;
    ASSERT_TRUE(json_read(results_json(describe_match(m), rounds, total), doc, error)) << error;
    // What the match ran with, so that it can be run again the same way.
    const json_document& about = doc["match"];
    EXPECT_EQ(about["seed"], 7);
    EXPECT_EQ(about["lockstep"], false);
    EXPECT_EQ(about["tick_rate"], 500);
    // A clocked match leaves the key out instead of writing a zero; json_member returns null for a
    // key that is absent.
    EXPECT_EQ(json_member(about, "turn_timeout_ms"), nullptr);
    EXPECT_EQ(about["version"], PROGRAM_VERSION);
    ASSERT_EQ(about["bots"].size(), 2u);
    EXPECT_EQ(about["bots"][0]["name"], "hunter");
    // printf 'python3\0examples/hunter.py\0' | sha256sum
    EXPECT_EQ(about["bots"][0]["run_sha256"], "39d9cc16ddeb6afc04dc59ca27c1ae3c8133e4e5e4cb21be019dc7568b1242e4");
    // Every argument goes into the hash with a zero byte after it, so the borders between
    // arguments count: "ab", "c" and "a", "bc" are different input.
    EXPECT_NE(about["bots"][1]["run_sha256"], about["bots"][0]["run_sha256"]);
    EXPECT_EQ(json_member(doc["total"][0], "turns_cut"), nullptr); // a clocked match has no turns
    // The list follows the results handed in, two here, and not the three rounds that the plan
    // asks for.
    ASSERT_EQ(doc["rounds"].size(), 2u);
    const json_document& crashed = doc["rounds"][1]["bots"][0];
    for (const char* key : {"name", "team", "score", "hits", "deaths", "coins", "rank", "status"})
        EXPECT_NE(json_member(crashed, key), nullptr) << key;
    EXPECT_EQ(crashed["status"], "crashed");
    EXPECT_EQ(crashed["detail"], "exit status 1");
    EXPECT_EQ(doc["total"][1]["score"], 190);

    const std::string table = results_table(rounds, total);
    EXPECT_NE(table.find("round 2 (812 ticks)"), std::string::npos) << table;
    EXPECT_NE(table.find("crashed (exit status 1)"), std::string::npos) << table;
    // In rank order: spinner's total line comes before hunter's.
    const size_t totals = table.find("total\n");
    // The search starts at the total heading, because both names also stand in the round tables
    // above it. A missing name gives npos, the largest size_t, so a lost spinner line fails the
    // check too.
    EXPECT_LT(table.find("spinner", totals), table.find("hunter", totals)) << table;
}

// Only the last ".json" is exchanged, so cup.json and cup.final.json keep separate results. A name
// that consists of nothing but ".json" is treated as having no extension and is kept whole.
TEST(MatchResults, EachMatchFileHasItsOwnResultsBesideIt)
{
    EXPECT_EQ(match_results_path("/league/cup.json"), "/league/cup.results.json");
    EXPECT_EQ(match_results_path("/league/cup.final.json"), "/league/cup.final.results.json");
    EXPECT_EQ(match_results_path("/league/cup"), "/league/cup.results.json");
    EXPECT_EQ(match_results_path("/league/.json"), "/league/.json.results.json");
}

TEST(MatchResults, DetailsWithQuotesAndForeignBytesReadBackAsWritten)
{
    std::vector<round_result> rounds(1);
    // The blank after \x01 is needed: a hexadecimal escape takes in every hex digit that follows,
    // and "caf" is made of hex digits. The last byte, 0xE9, is no valid UTF-8 by itself and comes
    // back as the two bytes C3 A9, the encoding of U+00E9.
    rounds[0].bots = {{"a", 1, 0, 0, 0, 0, 0, "crashed", "said \"no\"\\\n\t\x01 caf\xe9"}};
    json_document doc;
    std::string error;
    // A default match_about has no bots and no settings from a plan, and the writer must still
    // produce readable JSON from it.
    ASSERT_TRUE(json_read(results_json(match_about{}, rounds, match_totals(rounds)), doc, error)) << error;
    // A byte that is not UTF-8 (from a terminal of another encoding) is
    // written as the character of that number, so the file stays JSON.
    EXPECT_EQ(doc["rounds"][0]["bots"][0]["detail"], "said \"no\"\\\n\t\x01 caf\xc3\xa9");
}

} // namespace
