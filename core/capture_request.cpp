#include "core/capture_request.h"

#include <condition_variable>
#include <mutex>

namespace {
std::mutex askers;           // one request at a time
std::mutex state_lock;       // what follows
std::condition_variable answered;
bool asked = false;          // a request waits to be taken
bool taken = false;          // the frame thread has it
bool done = false;
std::string asked_path;
std::string outcome;
} // namespace

std::string capture_on_request(const std::string& path, std::chrono::milliseconds patience)
{
    std::lock_guard<std::mutex> one_at_a_time(askers);
    std::unique_lock<std::mutex> hold(state_lock);
    asked_path = path;
    asked = true;
    taken = done = false;
    if (!answered.wait_for(hold, patience, [] { return done; })) {
        // A request the frame thread took is still answered; one it never
        // took is withdrawn.
        const bool was_taken = taken;
        asked = false;
        if (!was_taken)
            return "no frame was drawn to capture";
        answered.wait(hold, [] { return done; });
    }
    return outcome;
}

bool capture_request_waiting(std::string& path)
{
    std::lock_guard<std::mutex> hold(state_lock);
    if (!asked || taken)
        return false;
    taken = true;
    path = asked_path;
    return true;
}

void capture_request_done(const std::string& error)
{
    std::lock_guard<std::mutex> hold(state_lock);
    outcome = error;
    done = true;
    asked = false;
    answered.notify_all();
}
