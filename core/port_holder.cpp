// Who holds a port (see port_holder.h).
#include "core/port_holder.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <unistd.h>

namespace {

// The code in the table's st column for a listening TCP socket. Established connections on the
// same local port have their own rows with other codes and must not match.
constexpr const char* LISTEN_STATE = "0A";

// The inode of the socket that listens on `port`, from one of /proc/net's
// tables; 0 when there is none.
unsigned long listening_inode(const char* table, int port)
{
    std::ifstream rows(table);
    std::string line;
    std::getline(rows, line); // the column names
    char wanted[8];
    // The table writes ports as four upper-case hexadecimal digits, so port 2222 gives ":08AE".
    std::snprintf(wanted, sizeof wanted, ":%04X", port);
    while (std::getline(rows, line)) {
        char local[64], state[8];
        unsigned long inode = 0;
        // sl local_address rem_address st tx:rx tr:when retrnsmt uid timeout inode
        if (std::sscanf(line.c_str(), "%*s %63s %*s %7s %*s %*s %*s %*s %*s %lu", local, state, &inode) != 3)
            continue;
        const std::size_t n = std::strlen(local);
        // Only the end of the local address is compared, so one test serves the 8 address digits
        // of tcp and the 32 of tcp6; n > 5 keeps the subtraction inside the string.
        if (n > 5 && std::strcmp(local + n - 5, wanted) == 0 && std::strcmp(state, LISTEN_STATE) == 0)
            return inode;
    }
    return 0;
}

// Compares the target of each descriptor link of the process with `link`. A process whose fd
// folder cannot be opened, because it has ended or belongs to another user, counts as not holding
// it.
bool holds_socket(const std::string& pid, const std::string& link)
{
    const std::string fds = "/proc/" + pid + "/fd";
    DIR* dir = opendir(fds.c_str());
    if (!dir)
        return false;
    bool found = false;
    char target[64];
    while (dirent* entry = readdir(dir)) {
        const std::string path = fds + "/" + entry->d_name;
        // readlink writes no terminating zero, so the comparison goes by the returned length; "."
        // and ".." are no links, give -1 and drop out.
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n > 0 && link.compare(0, std::string::npos, target, static_cast<std::size_t>(n)) == 0) {
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

} // namespace

port_holder find_port_holder(int port)
{
    unsigned long inode = listening_inode("/proc/net/tcp", port);
    // An IPv6 socket that accepts IPv4 as well is listed in tcp6 only.
    if (inode == 0)
        inode = listening_inode("/proc/net/tcp6", port);
    if (inode == 0)
        return {};
    const std::string link = "socket:[" + std::to_string(inode) + "]";
    DIR* proc = opendir("/proc");
    if (!proc)
        return {};
    port_holder holder;
    while (dirent* entry = readdir(proc)) {
        // Only the numeric names in /proc are processes; the digit test spares the others a
        // descriptor scan.
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0])) || !holds_socket(entry->d_name, link))
            continue;
        holder.pid = std::atoi(entry->d_name);
        std::ifstream comm(std::string("/proc/") + entry->d_name + "/comm");
        std::getline(comm, holder.name);
        break;
    }
    closedir(proc);
    return holder;
}

std::string port_failure_advice(int port, int error, const char* option)
{
    const std::string elsewhere = std::string("give this one another port with ") + option;
    if (error == EACCES)
        return std::string(": ports below 1024 need root's privileges; ") + elsewhere;
    if (error != EADDRINUSE)
        return std::string(": ") + std::strerror(error) + "; " + elsewhere;
    const port_holder holder = find_port_holder(port);
    // Must come before the test of the name, or this process would be reported as another Quorvane
    // to stop.
    if (holder.pid == getpid())
        return ": this program listens on it already, for another of its ports; " + elsewhere;
    if (holder.pid != 0 && holder.name == "quorvane")
        return ": another Quorvane (pid " + std::to_string(holder.pid) + ") listens on it; stop that one, or " +
               elsewhere;
    if (holder.pid != 0)
        return ": " + holder.name + " (pid " + std::to_string(holder.pid) + ") listens on it; " + elsewhere;
    // Here pid is 0: the port is in use, but no process that this one may inspect was found
    // holding it.
    return ": another program listens on it; " + elsewhere;
}
