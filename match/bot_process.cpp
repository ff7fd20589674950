// Bot processes (see bot_process.h). posix_spawn starts them: no code runs
// between fork and exec in a process that has threads, and a program that
// cannot be executed is reported at once.
#include "match/bot_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr auto STOP_GRACE = std::chrono::milliseconds(1000);
constexpr auto STOP_STEP = std::chrono::milliseconds(10);

// The match's environment with the bot's variables in place of any given.
std::vector<std::string> bot_environment(const bot_spec& bot, int port)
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

} // namespace

bool bot_start(const bot_spec& bot, int port, bot_process& p, std::string& error)
{
    p = bot_process{};
    std::vector<std::string> args = bot.run;
    std::vector<std::string> env = bot_environment(bot, port);
    std::vector<char*> argv = pointers(args), envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, bot.dir.c_str());
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    // None of the field's sockets and files: a bot outliving the match must
    // not hold its ports.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    posix_spawnattr_init(&attr);
    posix_spawnattr_setpgroup(&attr, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (failed != 0) {
        error = bot.run[0] + " in " + bot.dir + ": " + std::strerror(failed);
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
    if (!p.running)
        return;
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
