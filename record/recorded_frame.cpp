// The blank state and the recorded form of floor marks (see recorded_frame.h).
#include "record/recorded_frame.h"

#include <cstring>

void blank_frame(recorded_frame& f)
{
    std::memset(&f, 0, sizeof f);
    for (recorded_coin& c : f.coins)
        c.ord = -1;
    for (int i = 0; i < MAX_CARD; i++)
        f.card_order[i] = i;
}

void copy_state(const recorded_frame& from, recorded_frame& to)
{
    to.tick = from.tick;
    to.time_us = from.time_us;
    to.dropped_before = from.dropped_before;
    to.repaint = from.repaint;
    to.modes = from.modes;
    to.turtle_count = from.turtle_count;
    to.turtles = from.turtles;
    to.wall_count = from.wall_count;
    to.walls = from.walls;
    to.coin_count = from.coin_count;
    to.coin_bank = from.coin_bank;
    to.coins = from.coins;
    to.cards = from.cards;
    to.card_order = from.card_order;
}

// Only what the marks use is copied: the rest stays zero, so that equal marks
// have equal records.
void marks_record(int tid, const floor_marks& in, recorded_marks& out)
{
    std::memset(&out, 0, sizeof out);
    out.tid = tid;
    out.piece = in.piece;
    if (in.piece == piece_kind::line || in.piece == piece_kind::point)
        out.piece_size = in.piece_size;
    if (in.piece != piece_kind::none) {
        out.corner_count = in.corner_count;
        for (int i = 0; i < in.corner_count; i++)
            out.corners[i] = in.corners[i];
    }
    out.curve = in.curve;
    if (in.curve != curve_call::none) {
        const curve_arity n = curve_call_arity(in.curve);
        for (int i = 0; i < n.points; i++)
            out.curve_points[i] = in.curve_points[i];
        for (int i = 0; i < n.widths; i++)
            out.curve_widths[i] = in.curve_widths[i];
        out.dab_color = in.dab_color;
    }
    out.has_label = in.has_label;
    if (in.has_label) {
        out.label_at = in.label_at;
        out.label_color = in.label_color;
        std::memcpy(out.label, in.label, strnlen(in.label, sizeof out.label - 1));
    }
}

void marks_restore(const recorded_marks& in, floor_marks& out)
{
    out.piece = in.piece;
    out.piece_size = in.piece_size;
    out.corner_count = in.corner_count;
    out.corners = in.corners;
    out.curve = in.curve;
    out.curve_points = in.curve_points;
    out.curve_widths = in.curve_widths;
    out.dab_color = in.dab_color;
    curve_stamp(out);
    out.has_label = in.has_label;
    out.label_at = in.label_at;
    out.label_color = in.label_color;
    std::memcpy(out.label, in.label, sizeof out.label);
    out.drew = true;
}
