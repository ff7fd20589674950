// The control socket (see control_socket.h).
#include "server/control_socket.h"

#include "core/log.h"
#include "core/settings.h"
#include "core/signals.h"
#include "server/teacher_commands.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>

namespace {

constexpr const char* RUN_FOLDER = "/run";
constexpr const char* FOLDER_NAME = "quorvane";
constexpr int BACKLOG = 8;

log_limit refused_peers, failed_reads;

// The folder the socket goes in: made with mode 0700 when missing, and
// refused when it is not a folder of this user's.
bool folder_ready(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return true;
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        log_line("control_socket(): cannot make %s: %s\n", folder.c_str(), std::strerror(errno));
        return false;
    }
    struct stat about {};
    if (lstat(folder.c_str(), &about) != 0 || !S_ISDIR(about.st_mode)) {
        log_line("control_socket(): %s is not a folder\n", folder.c_str());
        return false;
    }
    return true;
}

bool fits(const std::string& path, sockaddr_un& address)
{
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// A socket file left by a run that ended without removing it answers no
// connection: it may go. A live one, or anything that is not a socket, stays.
bool place_free(const std::string& path, const sockaddr_un& address)
{
    struct stat about {};
    if (lstat(path.c_str(), &about) != 0)
        return errno == ENOENT;
    if (!S_ISSOCK(about.st_mode)) {
        log_line("control_socket(): %s is there and is not a socket; no control socket\n", path.c_str());
        return false;
    }
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool live = probe >= 0 && connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (probe >= 0)
        close(probe);
    if (live) {
        log_line("control_socket(): another program answers on %s; no control socket\n", path.c_str());
        return false;
    }
    return unlink(path.c_str()) == 0;
}

int open_control(const std::string& path)
{
    sockaddr_un address;
    if (!fits(path, address)) {
        log_line("control_socket(): the path %s is too long\n", path.c_str());
        return -1;
    }
    if (!folder_ready(path) || !place_free(path, address))
        return -1;
    const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0 || bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        chmod(path.c_str(), 0600) != 0 || listen(sock, BACKLOG) != 0) {
        log_line("control_socket(): cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
        if (sock >= 0)
            close(sock);
        return -1;
    }
    return sock;
}

// One line from the peer, without its line end; false when it sent none in time.
bool read_line(int sock, std::string& line)
{
    const auto deadline = std::chrono::steady_clock::now() + CONTROL_READ_PATIENCE;
    char bytes[512];
    while (line.find('\n') == std::string::npos && line.size() <= CONTROL_LINE_MAX) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p = {sock, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        const ssize_t n = recv(sock, bytes, sizeof bytes, 0);
        if (n <= 0)
            return false;
        line.append(bytes, static_cast<std::size_t>(n));
    }
    const std::size_t end = line.find('\n');
    if (end == std::string::npos)
        return false;
    line.resize(end);
    return true;
}

void send_line(int sock, std::string text)
{
    text += '\n';
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(sock, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += static_cast<std::size_t>(n);
    }
}

// The peer's user, process and a text for the log; false when it is not
// this program's user (nor root).
bool peer_allowed(int sock, std::string& who)
{
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(sock, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        return false;
    char text[96];
    std::snprintf(text, sizeof text, "uid %u pid %d on the control socket", static_cast<unsigned>(peer.uid),
                  static_cast<int>(peer.pid));
    who = text;
    // Root may open the socket's file whatever its mode: refusing it protects nothing.
    return peer.uid == geteuid() || peer.uid == 0;
}

void serve(int sock)
{
    std::string who;
    const bool allowed = peer_allowed(sock, who);
    // The line is read even from a peer that is refused: closing with it
    // unread would reset the connection, and the refusal would be lost.
    std::string line;
    const bool read = read_line(sock, line);
    if (!allowed) {
        log_limited(refused_peers, "control_socket(): refused %s: not this program's user\n", who.c_str());
        send_line(sock, "{\"ok\":false,\"error\":\"this control socket belongs to another user\"}");
        return;
    }
    if (!read) {
        log_limited(failed_reads, "control_socket(): no command line from %s\n", who.c_str());
        return;
    }
    const teacher_reply reply = teacher_command(line, teacher_channel::control_socket, who.c_str());
    send_line(sock, reply.json);
    if (reply.stop_after)
        signal_program_end();
}

void control_thread(int listener)
{
    for (;;) {
        const int sock = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (sock < 0) {
            if (errno != EINTR && errno != ECONNABORTED)
                std::this_thread::sleep_for(CONTROL_READ_PATIENCE / 20); // out of descriptors: not a spin
            continue;
        }
        serve(sock);
        close(sock);
    }
}

} // namespace

std::string control_socket_path(int port, const char* given)
{
    if (given && *given)
        return given;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const std::string base = runtime && *runtime == '/' ? runtime : RUN_FOLDER;
    return base + "/" + FOLDER_NAME + "/" + std::to_string(port) + ".sock";
}

void start_control_socket()
{
    const std::string path = control_socket_path(settings.turtle_port, settings.control_path);
    const int listener = open_control(path);
    if (listener < 0)
        return;
    try {
        std::thread(control_thread, listener).detach();
    } catch (const std::system_error&) {
        log_line("control_socket(): cannot start its thread\n");
        close(listener);
        unlink(path.c_str());
        return;
    }
    // How `quorvane ctl` names this field, when not by its defaults.
    const std::string naming = settings.control_path ? " --control " + path
        : settings.turtle_port != DEFAULT_TURTLE_PORT ? " --port " + std::to_string(settings.turtle_port) : "";
    log_line("control socket: %s (quorvane ctl%s help)\n", path.c_str(), naming.c_str());
}
