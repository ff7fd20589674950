// Starting programs (see program_run.h). The child reports a failed exec
// through a pipe closed on exec, so "no such program" is the caller's error
// rather than a child that exits 127.
#include "match/program_run.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One set for both blocking and waiting, since sigtimedwait can only be relied on for signals that
// are blocked.
sigset_t answered()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGCHLD);
    return set;
}

// The pointers borrow the strings of `words`, which must outlive them unchanged; execvp needs the
// null at the end.
std::vector<char*> pointers(const std::vector<std::string>& words)
{
    std::vector<char*> out;
    for (const std::string& w : words)
        out.push_back(const_cast<char*>(w.c_str()));
    out.push_back(nullptr);
    return out;
}

// In the child: the signals as a fresh program has them, the output where
// it belongs, then the program; an errno to `report` if any step fails.
[[noreturn]] void become(const std::vector<char*>& argv, int in, int out, int err, int report, pid_t parent)
{
    // The blocked signals would otherwise pass through fork and exec, and the program would never
    // react to the SIGTERM asked for below.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died before prctl took effect sends no signal any more; the changed parent id
    // gives that away.
    if (getppid() != parent)
        _exit(1);
    // The copies made by dup2 stay open across exec, while the originals close by their O_CLOEXEC.
    if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) {
        const int e = errno;
        ssize_t ignored = write(report, &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    // Returns only on failure. _exit then leaves without running the exit handlers or flushing the
    // buffers copied from the parent.
    execvp(argv[0], argv.data());
    const int e = errno;
    ssize_t ignored = write(report, &e, sizeof e);
    (void)ignored;
    _exit(127);
}

// Forks the child with these descriptors as its streams; they are the
// caller's to close afterwards.
pid_t start(const std::vector<std::string>& words, int in, int out, int err, std::string& error)
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = std::string("cannot start ") + words[0] + ": " + std::strerror(errno);
        return -1;
    }
    const std::vector<char*> argv = pointers(words);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0)
        become(argv, in, out, err, report[1], parent);
    // With the parent's own write end open, the read below would never see the end of the pipe
    // after a successful exec.
    close(report[1]);
    int child_errno = 0;
    // Waits until the child has either run exec, which closes the pipe and gives 0 bytes, or sent
    // a whole errno.
    const bool failed = pid < 0 || read(report[0], &child_errno, sizeof child_errno) == sizeof child_errno;
    close(report[0]);
    if (!failed)
        return pid;
    error = std::string("cannot start ") + words[0] + ": " + std::strerror(pid < 0 ? errno : child_errno);
    // The child that failed is reaped here, since the caller gets no id to wait for.
    if (pid > 0)
        waitpid(pid, nullptr, 0);
    return -1;
}

} // namespace

void tournament_signals_block()
{
    const sigset_t set = answered();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

int tournament_signal_wait(int ms)
{
    const sigset_t set = answered();
    // 2500 ms become 2 s and 500000000 ns; the nanoseconds must stay below one second.
    const timespec wait{ms / 1000, static_cast<long>(ms % 1000) * 1000000};
    const int signal = sigtimedwait(&set, nullptr, &wait);
    // A timeout and an interrupted wait both give 0, so 0 may come before `ms` have passed.
    return signal < 0 ? 0 : signal;
}

bool tournament_stop_signal(int signal)
{
    return signal == SIGINT || signal == SIGTERM || signal == SIGHUP;
}

// The log is emptied at each start. Both streams share one open file and thus one write position,
// so neither overwrites the other. The caller has to reap the child.
pid_t program_start(const std::vector<std::string>& argv, const std::string& log, std::string& error)
{
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_t pid = -1;
    if (in < 0 || out < 0)
        error = "cannot open " + (in < 0 ? std::string("/dev/null") : log) + ": " + std::strerror(errno);
    else
        pid = start(argv, in, out, out, error);
    if (in >= 0)
        close(in);
    if (out >= 0)
        close(out);
    return pid;
}

bool program_output(const std::vector<std::string>& argv, std::string& out, std::string& err, int& status,
                    std::string& error)
{
    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
        error = std::string("cannot start ") + argv[0] + ": " + std::strerror(errno);
        return false;
    }
    const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    const pid_t pid = start(argv, in, out_pipe[1], err_pipe[1], error);
    close(in);
    // The write ends must be closed here before reading, or the streams would never end.
    close(out_pipe[1]);
    close(err_pipe[1]);
    out.clear();
    err.clear();
    // Both pipes are watched together: reading one to its end first could leave the program stuck
    // writing to the other, full one.
    pollfd streams[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
    std::string* into[2] = {&out, &err};
    for (int open_streams = pid > 0 ? 2 : 0; open_streams > 0;) {
        if (poll(streams, 2, -1) < 0 && errno != EINTR)
            break;
        for (int i = 0; i < 2; i++) {
            // Any event counts, not just POLLIN, as a closed pipe may report only POLLHUP; the
            // read then returns 0.
            if (streams[i].fd < 0 || !streams[i].revents)
                continue;
            char buffer[4096];
            const ssize_t n = read(streams[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                into[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // poll skips negative descriptors, so a finished stream no longer wakes it; the
                // pipe itself is closed after the loop.
                streams[i].fd = -1;
                open_streams--;
            }
        }
    }
    close(out_pipe[0]);
    close(err_pipe[0]);
    if (pid < 0)
        return false;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

std::string this_program()
{
    char path[PATH_MAX];
    // readlink adds no zero byte, so the string is built from the returned length. On failure the
    // bare name is left, to be looked up in PATH.
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<size_t>(n)) : "quorvane";
}
