// What to tell the operator when a listening port cannot be opened: who holds
// the port, when this process may see it, and the option that moves ours.
// Read from /proc: the listening socket's inode in /proc/net/tcp (and tcp6)
// of this network namespace, then the process among /proc/*/fd that holds it
// (other users' processes only when running as root). Any thread; no lock.
#pragma once

#include <string>

struct port_holder {
    int pid = 0;      // 0: none found
    std::string name; // its command name (/proc/PID/comm)
};

port_holder find_port_holder(int port);

// The rest of the line after "cannot bind to port N", for the failure
// `error` (an errno value) of the port that `option` sets: why, and what to
// do, e.g. ": another Quorvane (pid 812) listens on it; stop that one, or
// give this one another port with --port".
std::string port_failure_advice(int port, int error, const char* option);
