// The blank recorded frame (see recorded_frame.h).
#include "record/recorded_frame.h"

void blank_frame(recorded_frame& f)
{
    f.time_us = 0;
    f.dropped_before = 0;
    scene_blank(f.scene);
}
