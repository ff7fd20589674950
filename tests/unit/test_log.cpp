// The log: lines never wait for the reader of standard error, what did not fit
// is counted, and floods of one kind are cut down. Standard error is pointed
// at a pipe of the test's own. (That the last line before an exit comes out
// is seen end to end: the program's line on SIGTERM.)
#include "core/log.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {
// Standard error into a pipe for the life of the object; the test reads it.
class stderr_pipe {
public:
    stderr_pipe()
    {
        log_flush();
        EXPECT_EQ(pipe(ends), 0);
        saved = dup(STDERR_FILENO);
        dup2(ends[1], STDERR_FILENO);
        close(ends[1]);
    }

    ~stderr_pipe()
    {
        dup2(saved, STDERR_FILENO);
        close(saved);
        close(ends[0]);
    }

    // Everything written so far, once the log has written what it holds.
    std::string drain()
    {
        std::string out;
        fcntl(ends[0], F_SETFL, O_NONBLOCK);
        for (int round = 0; round < 100; round++) {
            char buffer[65536];
            ssize_t n;
            while ((n = read(ends[0], buffer, sizeof buffer)) > 0)
                out.append(buffer, static_cast<std::size_t>(n));
            log_flush();
            if ((n = read(ends[0], buffer, sizeof buffer)) <= 0)
                break;
            out.append(buffer, static_cast<std::size_t>(n));
        }
        return out;
    }

private:
    int ends[2] = {-1, -1};
    int saved = -1;
};
} // namespace

TEST(log, a_reader_that_stalls_holds_up_no_caller_and_learns_what_was_dropped)
{
    stderr_pipe err;
    // Far more than the pipe and the queue hold: every call returns at once.
    constexpr int LINES = 20000;
    for (int i = 0; i < LINES; i++)
        log_line("line %d of a log nobody reads for now\n", i);
    std::string out = err.drain();
    // Whole lines in order, and counts of those left out that add up.
    int written = 0, dropped = 0, last = -1;
    std::string last_line;
    for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
        last_line = out.substr(at, end - at);
        int number, count;
        char rest[64] = {};
        if (std::sscanf(last_line.c_str(), "line %d of a log nobody reads for now%63s", &number, rest) == 1) {
            EXPECT_GT(number, last);
            last = number;
            written++;
        } else if (std::sscanf(last_line.c_str(), "log: %d lines dropped%63s", &count, rest) == 1) {
            dropped += count;
        } else {
            ADD_FAILURE() << "not a whole line: " << last_line;
        }
    }
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(written + dropped, LINES);
    EXPECT_EQ(last_line.rfind("log: ", 0), 0u) << "the count comes once the queue has drained";
}

TEST(log, a_flood_of_one_kind_is_cut_to_a_few_a_second_with_a_count)
{
    stderr_pipe err;
    log_limit refusals;
    for (int i = 0; i < 20; i++)
        log_limited(refusals, "refused %d\n", i);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    log_limited(refusals, "refused %d\n", 20);
    log_line("another kind\n");
    EXPECT_EQ(err.drain(), "refused 0\nrefused 1\nrefused 2\nrefused 3\nrefused 4\n"
                           "refused 20 (15 more left out)\nanother kind\n");
}

TEST(log, every_line_ends_with_its_newline_however_long)
{
    stderr_pipe err;
    const std::string desktop_path = "/home/" + std::string(1200, 'd') + "/Desktop/quorvane-0042.bmp";
    const std::string flood(20000, 'x');
    log_line("screen_capture(): cannot write %s\n", desktop_path.c_str());
    log_line("%s\n", flood.c_str());
    log_limit floods;
    for (int i = 0; i < LOG_LIMIT_PER_SECOND + 1; i++)
        log_limited(floods, "%s\n", flood.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    log_limited(floods, "%s\n", flood.c_str()); // with its count of those left out
    log_line("next\n");
    std::string out = err.drain();

    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(out.substr(at, end - at));
    ASSERT_EQ(lines.size(), 2u + LOG_LIMIT_PER_SECOND + 2) << out.substr(0, 200);
    EXPECT_EQ(lines[0], "screen_capture(): cannot write " + desktop_path); // a path fits whole
    for (std::size_t k = 1; k + 1 < lines.size(); k++) {
        EXPECT_GT(lines[k].size(), 1000u) << k;       // cut, not dropped
        EXPECT_EQ(lines[k].find_first_not_of('x'), std::string::npos) << k;
    }
    EXPECT_EQ(lines.back(), "next");                  // not glued to the cut line before it
}
