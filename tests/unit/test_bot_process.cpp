// Bot processes: started in their folder with the field's address and their
// name in the environment and none of the match's files open, seen when they
// end by themselves, and stopped at the end of a round even when they ignore
// SIGTERM, together with what they started.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

#include "match/bot_process.h"

namespace {

std::string read_file(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bot_plan shell_bot(const std::string& script)
{
    bot_plan b;
    b.name = "tester";
    b.team = 3;
    b.run = {"sh", "-c", script};
    b.dir = ::testing::TempDir();
    return b;
}

// A log file of this test run's own.
std::string temp_log()
{
    return ::testing::TempDir() + "bot-" + std::to_string(getpid()) + ".log";
}

// Some process of the group still runs (a zombie does not: here nobody may
// reap the orphans).
bool group_runs(pid_t group)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // pid (comm) state ppid pgrp ...
        std::istringstream rest(line.substr(line.rfind(')') + 2));
        char state = 0;
        pid_t parent = 0, pgrp = 0;
        rest >> state >> parent >> pgrp;
        if (pgrp == group && state != 'Z')
            return true;
    }
    return false;
}

// Polls until the bot has ended by itself, at most a few seconds.
void wait_for_end(bot_process& p)
{
    for (int i = 0; i < 500 && p.running; i++) {
        bot_poll(p);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(BotProcess, StartsInItsFolderWithTheFieldInItsEnvironment)
{
    const std::string out = "bot-env-" + std::to_string(getpid());
    // A descriptor of the match that the bot must not get.
    const int held = open("/dev/null", O_RDONLY);
    ASSERT_GE(held, 0);
    bot_process p;
    std::string error;
    bot_plan bot = shell_bot("echo \"$QUORVANE_HOST $QUORVANE_PORT $QUORVANE_NAME $QUORVANE_TEAM $QUORVANE_CLASS_CODE "
                             "$(pwd)\" > " + out + "; ls /proc/self/fd/" + std::to_string(held) + " >> " + out +
                             " 2>&1 || echo closed >> " + out);
    bot.code = "ABCD-EFGH";
    ASSERT_TRUE(bot_start(bot, 4321, temp_log(), p, error)) << error;
    wait_for_end(p);
    close(held);
    EXPECT_TRUE(p.exited);
    EXPECT_EQ(p.exit_code, 0);
    const std::string dir = ::testing::TempDir();
    const std::string seen = read_file(dir + out);
    EXPECT_EQ(seen.substr(0, seen.find('\n')), "127.0.0.1 4321 tester 3 ABCD-EFGH " + dir.substr(0, dir.size() - 1));
    EXPECT_NE(seen.find("closed"), std::string::npos) << seen;
    std::remove((dir + out).c_str());
}

TEST(BotProcess, EndsSeenAndStopsForced)
{
    struct {
        const char* script;
        bool exited;
        const char* how;
    } cases[] = {
        {"exit 3", true, "exit status 3"},
        {"kill -SEGV $$", true, "killed by signal 11"},
        {"sleep 30", false, "killed by signal 15"},
        // Ignores SIGTERM, and its child would outlive a stop of the bot alone.
        {"trap '' TERM; sleep 30 & sleep 30", false, "killed by signal 9"},
    };
    for (const auto& c : cases) {
        bot_process p;
        std::string error;
        ASSERT_TRUE(bot_start(shell_bot(c.script), 1, temp_log(), p, error)) << error;
        if (c.exited)
            wait_for_end(p);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const pid_t group = p.pid;
        bot_stop(p);
        EXPECT_FALSE(p.running) << c.script;
        EXPECT_EQ(p.exited, c.exited) << c.script;
        EXPECT_EQ(bot_exit_text(p).rfind(c.how, 0), 0u) << c.script << ": " << bot_exit_text(p);
        bool left = true;
        for (int i = 0; i < 200 && left; i++, std::this_thread::sleep_for(std::chrono::milliseconds(10)))
            left = group_runs(group);
        EXPECT_FALSE(left) << c.script << ": something of the bot's group is left";
    }
}

TEST(BotProcess, ItsOutputGoesToItsLogCutAtTheLimit)
{
    const struct {
        const char* script;
        std::size_t kept;      // of the bot's own bytes
        bool cut;
    } cases[] = {
        {"echo out; echo err >&2", 8, false},
        // Three times the limit and more, and the bot is not held up by it.
        {"head -c 3500000 /dev/zero | tr '\\0' x; echo err >&2", BOT_LOG_LIMIT, true},
    };
    for (const auto& c : cases) {
        bot_process p;
        std::string error;
        ASSERT_TRUE(bot_start(shell_bot(c.script), 1, temp_log(), p, error)) << error;
        wait_for_end(p);
        EXPECT_TRUE(p.exited) << c.script;
        const std::string log = read_file(temp_log());
        const std::size_t end = log.find("\nquorvane match: this bot's output passed the log's 1048576 bytes");
        EXPECT_EQ(end != std::string::npos, c.cut) << c.script;
        EXPECT_EQ(c.cut ? end : log.size(), c.kept) << c.script;
        if (!c.cut) {
            EXPECT_EQ(log, "out\nerr\n");
        }
    }
    std::remove(temp_log().c_str());
}

TEST(BotProcess, AProgramThatIsNotThereIsReportedAtOnce)
{
    bot_plan b = shell_bot("");
    b.run = {"no-such-program-of-quorvane"};
    bot_process p;
    std::string error;
    EXPECT_FALSE(bot_start(b, 1, temp_log(), p, error));
    EXPECT_NE(error.find("no-such-program-of-quorvane"), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

} // namespace
