// Bot processes (see bot_process.h). Each bot runs under a keeper: a child
// of the match that leads the bot's process group, starts the bot, passes on
// its end as its own, and ends the whole group when the match is gone, also
// when the match was killed with SIGKILL (the keeper's parent-death signal
// wakes it). Between fork and exec only calls that are safe in the child of
// a process with threads are made; everything they need is made before.
#include "match/bot_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr auto STOP_GRACE = std::chrono::milliseconds(1000);
constexpr auto STOP_STEP = std::chrono::milliseconds(10);

// The match's environment with the bot's variables in place of any given.
std::vector<std::string> bot_environment(const bot_plan& bot, int port)
{
    const std::string ours[] = {"QUORVANE_HOST=127.0.0.1", "QUORVANE_PORT=" + std::to_string(port),
                                "QUORVANE_NAME=" + bot.name, "QUORVANE_TEAM=" + std::to_string(bot.team),
                                "QUORVANE_CLASS_CODE=" + bot.code};
    std::vector<std::string> env;
    for (char** e = environ; *e; e++) {
        bool replaced = false;
        for (const std::string& v : ours)
            replaced = replaced || std::strncmp(*e, v.c_str(), v.find('=') + 1) == 0;
        if (!replaced)
            env.emplace_back(*e);
    }
    env.insert(env.end(), std::begin(ours), std::end(ours));
    return env;
}

void note_end(bot_process& p, int status)
{
    p.running = false;
    if (WIFEXITED(status))
        p.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        p.signal = WTERMSIG(status);
}

std::vector<char*> pointers(std::vector<std::string>& words)
{
    std::vector<char*> out;
    for (std::string& w : words)
        out.push_back(w.data());
    out.push_back(nullptr);
    return out;
}

// Why the bot could not be started (its folder, its program, the fork), an
// errno sent back from the far side of the fork.
[[noreturn]] void report_failure(int fd, int error)
{
    ssize_t ignored = write(fd, &error, sizeof error);
    (void)ignored;
    _exit(127);
}

void set_disposition(int signal, void (*handler)(int))
{
    struct sigaction a {};
    a.sa_handler = handler;
    sigaction(signal, &a, nullptr);
}

// The keeper ends as the bot did.
[[noreturn]] void end_as(int status)
{
    if (WIFEXITED(status))
        _exit(WEXITSTATUS(status));
    const int signal = WTERMSIG(status);
    const rlimit no_core{0, 0}; // the bot's crash, not the keeper's: no second core file
    setrlimit(RLIMIT_CORE, &no_core);
    set_disposition(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    sigprocmask(SIG_UNBLOCK, &one, nullptr);
    kill(getpid(), signal);
    _exit(128 + signal);
}

// The match is gone: the group ends as at the end of a round.
[[noreturn]] void end_group(pid_t bot)
{
    kill(0, SIGTERM);
    const timespec step{0, 10 * 1000 * 1000};
    int status = 0;
    for (int waited = 0; waited < 100 && waitpid(bot, &status, WNOHANG) != bot; waited++)
        nanosleep(&step, nullptr);
    kill(0, SIGKILL); // the keeper with it
    _exit(1);
}

// Writes all of `length` bytes, as far as the file takes them.
void write_all(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

// The bot's output as its log takes it: up to BOT_LOG_LIMIT bytes, then
// `cut_line` once; what comes after is read and dropped, so that the bot
// never waits on a full pipe.
struct bot_log {
    int fd;
    const char* cut_line;
    long kept = 0;
    bool cut = false;

    void take(const char* bytes, size_t length)
    {
        const size_t room = static_cast<size_t>(BOT_LOG_LIMIT - kept);
        write_all(fd, bytes, length < room ? length : room);
        kept += static_cast<long>(length < room ? length : room);
        if (length > room && !cut) {
            write_all(fd, cut_line, std::strlen(cut_line));
            cut = true;
        }
    }

    // Reads what waits on `from`: false at its end, or with nothing there
    // when `wait_ms` is 0.
    bool read_from(int from, int wait_ms)
    {
        pollfd ready{from, POLLIN, 0};
        if (poll(&ready, 1, wait_ms) <= 0)
            return wait_ms != 0;
        char buffer[4096];
        const ssize_t n = read(from, buffer, sizeof buffer);
        if (n > 0)
            take(buffer, static_cast<size_t>(n));
        return n > 0 || (n < 0 && errno == EINTR);
    }
};

constexpr int KEEPER_LOOK_MS = 100; // how often the keeper looks at the bot and the match

[[noreturn]] void keeper(const char* dir, char* const* argv, char* const* envp, const int report[2], pid_t match,
                         int log_fd, const char* cut_line)
{
    close(report[0]);
    // The log is the keeper's standard output; none of the field's sockets
    // and files stay open: a bot outliving the match must not hold its ports.
    dup2(log_fd, STDOUT_FILENO);
    close_range(STDERR_FILENO + 1, static_cast<unsigned>(report[1]) - 1, 0);
    close_range(static_cast<unsigned>(report[1]) + 1, ~0U, 0);
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        report_failure(report[1], errno);
    setpgid(0, 0);
    // The keeper waits for the bot's end and for its parent's; a stop of the
    // group (SIGTERM) is the bot's to answer, and the keeper follows it.
    sigset_t waited;
    sigemptyset(&waited);
    sigaddset(&waited, SIGCHLD);
    sigaddset(&waited, SIGHUP);
    sigprocmask(SIG_SETMASK, &waited, nullptr);
    set_disposition(SIGTERM, SIG_IGN);
    set_disposition(SIGINT, SIG_IGN);
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    const pid_t bot = fork();
    if (bot < 0)
        report_failure(report[1], errno);
    if (bot == 0) {
        for (const int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD})
            set_disposition(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (chdir(dir) != 0)
            report_failure(report[1], errno);
        dup2(output[1], STDOUT_FILENO);
        dup2(output[1], STDERR_FILENO);
        execvpe(argv[0], argv, envp);
        report_failure(report[1], errno);
    }
    close(report[1]);
    close(output[1]);
    bot_log log{STDOUT_FILENO, cut_line};
    bool output_open = true;
    for (;;) {
        if (output_open)
            output_open = log.read_from(output[0], KEEPER_LOOK_MS);
        else
            poll(nullptr, 0, KEEPER_LOOK_MS);
        int status = 0;
        if (waitpid(bot, &status, WNOHANG) == bot) {
            // What it wrote last; what it left running may write on, unlogged.
            while (output_open && log.read_from(output[0], 0)) {
            }
            end_as(status);
        }
        if (getppid() != match)
            end_group(bot);
    }
}

} // namespace

bool bot_start(const bot_plan& bot, int port, const std::string& log_path, bot_process& p, std::string& error)
{
    p = bot_process{};
    std::vector<std::string> args = bot.run;
    std::vector<std::string> env = bot_environment(bot, port);
    std::vector<char*> argv = pointers(args), envp = pointers(env);
    const std::string cut_line = "\nquorvane match: this bot's output passed the log's " +
                                 std::to_string(BOT_LOG_LIMIT) + " bytes; the rest of the round's is left out\n";
    const int log_fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log_fd < 0) {
        error = "cannot write its log " + log_path + ": " + std::strerror(errno);
        return false;
    }
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("no pipe to start it: ") + std::strerror(errno);
        close(log_fd);
        return false;
    }
    const pid_t match = getpid();
    const pid_t pid = fork();
    if (pid == 0)
        keeper(bot.dir.c_str(), argv.data(), envp.data(), report, match, log_fd, cut_line.c_str());
    close(log_fd);
    close(report[1]);
    if (pid < 0) {
        error = std::string("cannot fork: ") + std::strerror(errno);
        close(report[0]);
        return false;
    }
    // Nothing comes back once the bot's program runs (the pipe closes on exec).
    int failure = 0;
    ssize_t got;
    do
        got = read(report[0], &failure, sizeof failure);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof failure)) {
        int status = 0;
        waitpid(pid, &status, 0);
        error = bot.run[0] + " in " + bot.dir + ": " + std::strerror(failure);
        return false;
    }
    p.pid = pid;
    p.running = true;
    return true;
}

void bot_poll(bot_process& p)
{
    if (!p.running)
        return;
    int status = 0;
    if (waitpid(p.pid, &status, WNOHANG) == p.pid) {
        note_end(p, status);
        p.exited = true;
    }
}

void bot_stop(bot_process& p)
{
    bot_poll(p);
    if (!p.running) {
        // What it left running in its group goes with the round.
        if (p.pid > 0)
            kill(-p.pid, SIGKILL);
        return;
    }
    kill(-p.pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + STOP_GRACE;
    while (waitpid(p.pid, &status, WNOHANG) != p.pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(-p.pid, SIGKILL);
            waitpid(p.pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(STOP_STEP);
    }
    // Whatever of its group outlived it goes too.
    kill(-p.pid, SIGKILL);
    note_end(p, status);
}

std::string bot_exit_text(const bot_process& p)
{
    if (p.running)
        return "";
    if (p.signal)
        return std::string("killed by signal ") + std::to_string(p.signal) + " (" + strsignal(p.signal) + ")";
    return "exit status " + std::to_string(p.exit_code);
}
