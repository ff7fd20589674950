// The frame recorder (see frame_recorder.h).
#include "record/frame_recorder.h"

#include "core/log.h"

#include <algorithm>
#include "record/frame_codec.h"

// Keeps the recording readable when the writer's queue refuses frames. Each scene is encoded
// against last, the scene of the newest record the queue took, and last moves on only after a
// successful push. A refused frame forces a key record next and leaves its marks, erased owners
// and repaint in the carried members, which go into each further attempt until one gets through.
frame_recorder::frame_recorder(bool reproducible, size_t queue_records, int interval)
    : writer(queue_records, reproducible), key_interval(interval > 0 ? interval : 1),
      last(std::make_unique<recorded_frame>())
{
    blank_frame(*last);
    carried.reserve(MAX_FRAME_MARKS);
    carried_erases.reserve(MAX_SCENE_ERASES);
}

bool frame_recorder::open(const char* file, std::string& error)
{
    path = file;
    return writer.open(file, error);
}

void frame_recorder::close(std::chrono::milliseconds deadline)
{
    if (writer.close(deadline))
        log_line("record: %s stopped after %u frames (%u lost to a full queue)\n", path.c_str(),
                 written.load(std::memory_order_relaxed), frames_dropped());
}

namespace {
bool erased_in(const frame_scene& scene, const mark_owner& owner)
{
    for (int i = 0; i < scene.erased_count; i++)
        if (scene.erased[i] == owner)
            return true;
    return false;
}
} // namespace

void frame_recorder::carry_erases(const frame_scene& scene)
{
    std::erase_if(carried, [&scene](const owned_marks& m) { return erased_in(scene, m.owner); });
    for (int i = 0; i < scene.erased_count; i++) {
        const mark_owner& o = scene.erased[i];
        // An owner erased in several lost frames takes only one of the MAX_SCENE_ERASES places.
        if (std::find(carried_erases.begin(), carried_erases.end(), o) != carried_erases.end())
            continue;
        if (carried_erases.size() < MAX_SCENE_ERASES)
            carried_erases.push_back(o);
        else if (!erases_overflow_told) {
            log_line("record: more than %d turtles' drawings were erased while frames were lost; the "
                     "recording keeps the others' drawings\n", MAX_SCENE_ERASES);
            erases_overflow_told = true;
        }
    }
}

bool frame_recorder::frame_end(const frame_scene& scene, uint64_t time_us)
{
    // A repaint paints over the marks of the frames lost before it, and
    // leaves nothing to erase.
    if (scene.floor.repaint) {
        carried.clear();
        carried_erases.clear();
        carried_repaint = false;
    }
    // The marks lost before this frame's erases are erased with them.
    std::erase_if(carried, [&scene](const owned_marks& m) { return erased_in(scene, m.owner); });
    // This only logs, once per recorder; the marks are cut to the limit while the record is
    // encoded.
    if (!marks_overflow_told && carried.size() + scene.marks.size() > MAX_FRAME_MARKS) {
        log_line("record: a frame drew more than %d floor marks; the recording leaves the rest out\n",
                 MAX_FRAME_MARKS);
        marks_overflow_told = true;
    }
    // since_key is 1 after a key, so with an interval of 3 the records run key, change, change,
    // key.
    const bool key = key_next || since_key >= key_interval;
    const record_input in{scene, time_us, key ? dropped : 0, scene.floor.repaint || carried_repaint, carried_erases,
                          carried};
    // encode_frame appends, so the previous record has to go first.
    record.clear();
    encode_frame(in, *last, key, record);
    if (!writer.push(record, key)) {
        // A closed writer is not a lost frame: nothing is counted or carried.
        if (writer.closed())
            return false;
        if (dropped == 0)
            log_line("record: the disk is behind, frames are lost from tick %u on\n", scene.tick);
        dropped++;
        dropped_total.fetch_add(1, std::memory_order_relaxed);
        // The frames after the gap cannot build on the last one written. Its
        // marks and its repaint stay for the frame that gets through.
        key_next = true;
        carried_repaint = carried_repaint || scene.floor.repaint;
        // Must come before this frame's marks are added: its erases apply to older marks, and
        // would otherwise remove those it drew afterwards for the same owner.
        carry_erases(scene);
        for (size_t k = 0; k < scene.marks.size() && carried.size() < MAX_FRAME_MARKS; k++)
            carried.push_back(scene.marks[k]);
        return false;
    }
    dropped = 0;
    written.fetch_add(1, std::memory_order_relaxed);
    key_next = false;
    since_key = key ? 1 : since_key + 1;
    last->time_us = time_us;
    scene_copy_state(scene, last->scene);
    carried.clear();
    carried_erases.clear();
    carried_repaint = false;
    return true;
}
