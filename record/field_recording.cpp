// Recording the live field (see field_recording.h).
#include "record/field_recording.h"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/log.h"
#include "core/settings.h"
#include "core/world_lock.h"
#include "record/frame_recorder.h"

namespace {

std::unique_ptr<frame_recorder> recorder;
std::chrono::steady_clock::time_point started;
uint64_t frames_ended = 0; // since the recording started

// A program ended by Q, "Exit" or a signal still ends its recording cleanly:
// what is queued is written and the last stream finished, within
// EXIT_CLOSE_DEADLINE (the program ends within a second). Without the world lock: the frames may go on meanwhile
// (the closed recorder takes none of them), and whatever holds the lock
// cannot keep the program from ending. Registered before main, so that an
// exit handler of a match, registered later, runs first: it stops its bots
// and ends the recording itself.
void finish_at_exit()
{
    if (recorder)
        recorder->close(EXIT_CLOSE_DEADLINE);
    log_flush();
}

// The flag exists for its initializer, which does the registering. Handlers registered this way
// run on std::quick_exit, not on a plain return from main.
[[maybe_unused]] const bool finish_registered = std::at_quick_exit(finish_at_exit) == 0;

// When the frame is recorded: a lockstep field's frames are as far apart as
// the default rate's, so the same match gives the same bytes however fast it
// ran.
uint64_t frame_time_us()
{
    if (settings.lockstep)
        return frames_ended * (1000000 / LOCKSTEP_FRAMES_PER_SECOND);
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started).count());
}

} // namespace

bool field_recording_start(const char* path)
{
    auto opened = std::make_unique<frame_recorder>(settings.lockstep);
    std::string error;
    if (!opened->open(path, error)) {
        log_line("record: cannot record: %s\n", error.c_str());
        return false;
    }
    {
        world_guard guard(world_lock);
        recorder.swap(opened);
        started = std::chrono::steady_clock::now();
        frames_ended = 0;
    }
    // A recording still open ends here, its wait for the disk outside the lock.
    if (opened)
        opened->close();
    return true;
}

void field_recording_frame(const frame_scene& scene)
{
    if (!recorder)
        return;
    recorder->frame_end(scene, frame_time_us());
    frames_ended++;
}

// Once the recorder is moved out under the lock, later frames find null and note nothing. A second
// call finds nothing to close.
void field_recording_stop()
{
    std::unique_ptr<frame_recorder> ending;
    {
        world_guard guard(world_lock);
        ending = std::move(recorder);
    }
    if (ending)
        ending->close();
}
