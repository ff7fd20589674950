// The frame recorder (see frame_recorder.h).
#include "record/frame_recorder.h"

#include "core/log.h"
#include "record/frame_codec.h"

frame_recorder::frame_recorder(bool reproducible, size_t queue_records, int interval)
    : writer(queue_records, reproducible), key_interval(interval > 0 ? interval : 1),
      now(std::make_unique<recorded_frame>()), last(std::make_unique<recorded_frame>())
{
    blank_frame(*now);
    blank_frame(*last);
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

void frame_recorder::repaint()
{
    now->repaint = true;
    now->mark_count = 0;
}

bool frame_recorder::frame_end()
{
    const bool key = key_next || since_key >= key_interval;
    now->dropped_before = key ? dropped : 0;
    record.clear();
    encode_frame(*now, *last, key, record);
    if (!writer.push(record, key)) {
        if (writer.closed())
            return false;
        if (dropped == 0)
            log_line("record: the disk is behind, frames are lost from tick %u on\n", now->tick);
        dropped++;
        dropped_total.fetch_add(1, std::memory_order_relaxed);
        // The frames after the gap cannot build on the last one written. Its
        // marks and its repaint stay for the frame that gets through.
        key_next = true;
        now->draw_count = 0;
        return false;
    }
    dropped = 0;
    written.fetch_add(1, std::memory_order_relaxed);
    key_next = false;
    since_key = key ? 1 : since_key + 1;
    // The frame written is what the next one is encoded against; it keeps its
    // tables, and its marks and drawing calls start empty.
    copy_state(*now, *last);
    now->repaint = false;
    now->mark_count = 0;
    now->draw_count = 0;
    return true;
}
