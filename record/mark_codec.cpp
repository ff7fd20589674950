/*
 * Turns one owned mark into bytes and back. The two functions mirror each other field by field, so
 * a change of order or width in one needs the same in the other. A byte ahead of the piece, the
 * curve and the label tells the reader whether that part follows.
 */
#include "record/mark_codec.h"

#include <cstring>

#include "record/value_codec.h"

void encode_mark(byte_writer& w, const owned_marks& owned)
{
    const floor_marks& m = owned.marks;
    w.u8(static_cast<uint8_t>(owned.owner.tid));
    w.uvar(owned.owner.generation);
    w.u8(static_cast<uint8_t>(m.piece));
    if (m.piece != piece_kind::none) {
        w.f64(m.piece_size);
        w.u8(static_cast<uint8_t>(m.corner_count));
        for (int i = 0; i < m.corner_count; i++) {
            put_point(w, m.corners[i].at);
            put_rgb(w, m.corners[i].color);
        }
    }
    w.u8(static_cast<uint8_t>(m.curve));
    if (m.curve != curve_call::none) {
        put_rgb(w, m.dab_color);
        // The point and width counts are not written: the reader derives them from the curve call
        // too, so changing a call's arity changes how existing bytes are read.
        const curve_arity n = curve_call_arity(m.curve);
        for (int i = 0; i < n.points; i++)
            put_point(w, m.curve_points[i]);
        for (int i = 0; i < n.widths; i++)
            w.f64(m.curve_widths[i]);
    }
    w.u8(m.has_label ? 1 : 0);
    if (m.has_label) {
        put_point(w, m.label_at);
        put_rgb(w, m.label_color);
        w.text(m.label);
    }
}


bool decode_mark(byte_reader& r, uint32_t version, owned_marks& owned)
{
    floor_marks& m = owned.marks;
    // Parts the bytes leave out stay zero, whatever the caller's mark held before.
    std::memset(&owned, 0, sizeof owned);
    owned.owner.tid = r.u8();
    // In version 1 the piece byte comes right after the slot, and the generation stays 0.
    if (version >= 2)
        owned.owner.generation = static_cast<uint32_t>(r.uvar());
    m.piece = static_cast<piece_kind>(r.u8());
    if (m.piece > piece_kind::polygon)
        return false;
    if (m.piece != piece_kind::none) {
        m.piece_size = r.f64();
        m.corner_count = r.u8();
        // Checked before the loop, since a byte can say up to 255 and corners are stored by that
        // count.
        if (m.corner_count > MAX_POLYGON_CORNERS)
            return false;
        for (int i = 0; i < m.corner_count; i++) {
            m.corners[i].at = get_point(r);
            m.corners[i].color = get_rgb(r);
        }
    }
    m.curve = static_cast<curve_call>(r.u8());
    if (m.curve > curve_call::finish4)
        return false;
    if (m.curve != curve_call::none) {
        m.dab_color = get_rgb(r);
        const curve_arity n = curve_call_arity(m.curve);
        for (int i = 0; i < n.points; i++)
            m.curve_points[i] = get_point(r);
        for (int i = 0; i < n.widths; i++)
            m.curve_widths[i] = r.f64();
    }
    m.has_label = r.u8() != 0;
    if (m.has_label) {
        m.label_at = get_point(r);
        m.label_color = get_rgb(r);
        r.text(m.label, sizeof m.label);
    }
    return owned.owner.tid < MAX_TURTLE;
}
