// The teacher's command-line client (see control_client.h).
#include "server/control_client.h"

#include "core/settings.h"
#include "server/control_socket.h"
#include "server/teacher_commands.h"

#include <nlohmann/json.hpp>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Turns the `quorvane ctl` command line into one line of text, sends it over a Unix socket and
// prints the one line that comes back. parse() fills ctl_arguments or prints the usage, and
// nothing is sent unless it succeeds. ask() makes a fresh connection for the single exchange and
// reports failure through an empty reply with a reason. The reply is then printed raw for --json
// or laid out by print_text(), and either path derives the exit status from the reply's "ok".
constexpr int EXIT_REFUSED = 1;
constexpr int EXIT_USAGE = 2;

struct ctl_arguments {
    int port = DEFAULT_TURTLE_PORT;
    // Null lets control_socket_path() derive the path from the port; a non-empty path wins over
    // the port.
    const char* control = nullptr;
    bool json = false;
    std::string line; // the command and its words, joined by blanks
};

// Returns the exit status so that parse() can hand it on in one step; a null `why` prints the help
// alone.
int usage(const char* why)
{
    if (why)
        std::fprintf(stderr, "quorvane ctl: %s\n", why);
    std::fprintf(stderr, "Usage: quorvane ctl [--port N | --control PATH] [--json] COMMAND [WORDS]...\n"
                         "Commands:\n%s", TEACHER_COMMANDS_HELP);
    return EXIT_USAGE;
}

// False with the status in `status` when the line is not a ctl command line.
bool parse(int argc, char** argv, ctl_arguments& out, int& status)
{
    int i = 2;
    // Options end at the first word without a leading "--", so in `ctl list --json` the --json
    // becomes part of the command.
    for (; i < argc && std::strncmp(argv[i], "--", 2) == 0; i++) {
        const std::string option = argv[i];
        if (option == "--json") {
            out.json = true;
        } else if (option == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            // strtol stops at the first character that is no digit: "80x" leaves `end` on the x
            // and is refused. An empty value gives 0, which the range check refuses.
            if (*end != '\0' || port < 1 || port > 65535) {
                status = usage("bad value for --port");
                return false;
            }
            out.port = static_cast<int>(port);
        } else if (option == "--control" && i + 1 < argc) {
            out.control = argv[++i];
        } else {
            status = usage(("unknown option " + option).c_str());
            return false;
        }
    }
    if (i == argc) {
        status = usage("no command");
        return false;
    }
    for (; i < argc; i++) {
        // The other end reads up to the first line end, so one inside a word would cut the command
        // short.
        if (std::strpbrk(argv[i], "\n\r")) {
            status = usage("a word holds a line end");
            return false;
        }
        out.line += (out.line.empty() ? "" : " ") + std::string(argv[i]);
    }
    // A relative file for a capture is meant from here, not from where the field runs.
    if (out.line.rfind("capture ", 0) == 0 && out.line[8] != '/') {
        // With /home/ann as the working folder, "capture a.png" becomes "capture /home/ann/a.png";
        // 8 is the length of "capture " with its blank. If getcwd fails, the line goes out
        // unchanged.
        char here[4096];
        if (getcwd(here, sizeof here))
            out.line = "capture " + std::string(here) + "/" + out.line.substr(8);
    }
    return true;
}

// The reply line to `line`; empty with the reason in `error` when the field cannot be asked.
std::string ask(const std::string& path, const std::string& line, std::string& error)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The size must stay below sun_path's, since the copy below includes the terminating zero.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        error = "no control socket can be named";
        return {};
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (sock < 0 || connect(sock, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The text is built before close(), which could overwrite errno.
        error = "cannot reach " + path + ": " + std::strerror(errno) + " (is the field running, as this user?)";
        if (sock >= 0)
            close(sock);
        return {};
    }
    const std::string out = line + "\n";
    // MSG_NOSIGNAL turns a peer that has hung up into a failed send instead of a SIGPIPE that
    // would end the program. A short send counts as failed too, and the receive loop is then
    // skipped.
    const bool sent = send(sock, out.data(), out.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(out.size());
    std::string reply;
    char bytes[4096];
    // A reply may arrive in several pieces, so they are gathered until a line end, a closed
    // connection or an error.
    for (ssize_t n; sent && reply.find('\n') == std::string::npos && (n = recv(sock, bytes, sizeof bytes, 0)) > 0;)
        reply.append(bytes, static_cast<std::size_t>(n));
    close(sock);
    // Without its line end the reply is incomplete, and what did arrive is dropped.
    if (reply.find('\n') == std::string::npos) {
        error = "no reply from " + path;
        return {};
    }
    reply.resize(reply.find('\n'));
    return reply;
}

// Two units at most: 3725 seconds give "1h02m", 125 give "2m05s".
std::string duration(long long seconds)
{
    char text[32];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%lldh%02lldm", seconds / 3600, seconds / 60 % 60);
    else
        std::snprintf(text, sizeof text, "%lldm%02llds", seconds / 60, seconds % 60);
    return text;
}

// Each field is read with a default, so a key missing from the reply prints as blank, zero or "no"
// rather than throwing.
void print_list(const nlohmann::json& reply)
{
    std::printf("%s mode, %s, %s, %s\n", reply.value("mode", "").c_str(),
                reply.value("locked", false) ? "locked" : "unlocked", reply.value("private", false) ? "private" : "public",
                reply.value("maze", false) ? "maze" : "no maze");
    std::printf("%4s %6s  %-16s %-21s %9s %5s %8s\n", "SLOT", "TURTLE", "NAME", "ADDRESS", "CONNECTED", "CMD/S",
                "LAUNCHES");
    for (const auto& c : reply.value("clients", nlohmann::json::array())) {
        // A missing or negative turtle number means none, shown as "-".
        const long long tid = c.value("turtle", -1LL);
        const std::string address = c.value("address", "") + ":" + std::to_string(c.value("port", 0));
        std::printf("%4lld %6s  %-16s %-21s %9s %5lld %8lld\n", c.value("slot", 0LL),
                    tid < 0 ? "-" : std::to_string(tid).c_str(), c.value("name", "").c_str(), address.c_str(),
                    duration(c.value("connected_seconds", 0LL)).c_str(), c.value("commands_per_second", 0LL),
                    c.value("launches", 0LL));
    }
    for (const auto& z : reply.value("zombies", nlohmann::json::array()))
        std::printf("zombie %lld %s (%lld launches)\n", z.value("turtle", 0LL), z.value("name", "").c_str(),
                    z.value("launches", 0LL));
    for (const auto& r : reply.value("robots", nlohmann::json::array())) {
        const long long by = r.value("launched_by", -1LL);
        std::printf("%s %lld%s\n", r.value("kind", "robot").c_str(), r.value("turtle", 0LL),
                    by < 0 ? "" : (", launched by turtle " + std::to_string(by)).c_str());
    }
}

// The reply for people; the exit status.
int print_text(const std::string& line, const std::string& reply_line)
{
    // With exceptions off, malformed text yields a discarded value, which the is_object() test
    // catches together with valid JSON of another type.
    const nlohmann::json reply = nlohmann::json::parse(reply_line, nullptr, false);
    if (!reply.is_object()) {
        std::fprintf(stderr, "quorvane ctl: not a reply: %s\n", reply_line.c_str());
        return EXIT_REFUSED;
    }
    if (!reply.value("ok", false)) {
        std::fprintf(stderr, "quorvane ctl: %s\n", reply.value("error", "refused").c_str());
        return EXIT_REFUSED;
    }
    // The layout for "list" is chosen by the command sent, the others by which key the reply
    // holds.
    if (line == "list")
        print_list(reply);
    else if (reply.contains("token"))
        std::printf("%s\n", reply.value("token", "").c_str());
    else if (reply.contains("help"))
        std::printf("%s", reply.value("help", "").c_str());
    else
        std::printf("%s\n", reply.value("message", "").c_str());
    return 0;
}

} // namespace

int control_client_run(int argc, char** argv)
{
    ctl_arguments args;
    int status = 0;
    if (!parse(argc, argv, args, status))
        return status;
    std::string error;
    const std::string reply = ask(control_socket_path(args.port, args.control), args.line, error);
    if (reply.empty()) {
        std::fprintf(stderr, "quorvane ctl: %s\n", error.c_str());
        return EXIT_REFUSED;
    }
    if (!args.json)
        return print_text(args.line, reply);
    std::printf("%s\n", reply.c_str());
    // Only the opening bytes are compared, so the server must write "ok" first and without blanks;
    // any other spelling gives the refused status.
    return reply.rfind("{\"ok\":true", 0) == 0 ? 0 : EXIT_REFUSED;
}
