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
                                "QUORVANE_NAME=" + bot.name, "QUORVANE_TEAM=" + std::to_string(bot.team)};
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

[[noreturn]] void keeper(const char* dir, char* const* argv, char* const* envp, const int report[2], pid_t match)
{
    close(report[0]);
    // None of the field's sockets and files: a bot outliving the match must
    // not hold its ports.
    close_range(STDERR_FILENO + 1, static_cast<unsigned>(report[1]) - 1, 0);
    close_range(static_cast<unsigned>(report[1]) + 1, ~0U, 0);
    dup2(STDERR_FILENO, STDOUT_FILENO);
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
        execvpe(argv[0], argv, envp);
        report_failure(report[1], errno);
    }
    close(report[1]);
    for (;;) {
        const timespec slice{1, 0};
        sigtimedwait(&waited, nullptr, &slice);
        int status = 0;
        if (waitpid(bot, &status, WNOHANG) == bot)
            end_as(status);
        if (getppid() != match)
            end_group(bot);
    }
}

} // namespace

bool bot_start(const bot_plan& bot, int port, bot_process& p, std::string& error)
{
    p = bot_process{};
    std::vector<std::string> args = bot.run;
    std::vector<std::string> env = bot_environment(bot, port);
    std::vector<char*> argv = pointers(args), envp = pointers(env);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("no pipe to start it: ") + std::strerror(errno);
        return false;
    }
    const pid_t match = getpid();
    const pid_t pid = fork();
    if (pid == 0)
        keeper(bot.dir.c_str(), argv.data(), envp.data(), report, match);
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
