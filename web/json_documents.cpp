// JSON documents built from a frame's scene. Doubles print like "%f" (six
// digits after the point, no exponent, however long); a value that is not a
// finite number prints as null, so that one odd value never makes the whole
// document unreadable for every browser.
#include "web/json_documents.h"

#include "core/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

constexpr int JSON_NUMBER_SIZE = 320; // "%f" of the largest double, with sign
constexpr double DEFAULT_CAMERA_HEIGHT = 450.0;
constexpr double TURTLE_CAMERA_HEIGHT = 10.0;
constexpr double TURTLE_CAMERA_REACH = 100.0; // the point looked at, ahead of the turtle

struct json_number {
    char text[JSON_NUMBER_SIZE];
};

// std::to_chars prints exactly what "%f" prints, several times faster than
// the C library; documents are built while the frame waits to publish, so
// this counts.
json_number number(double v)
{
    json_number n;
    if (std::isfinite(v)) {
        std::to_chars_result r = std::to_chars(n.text, n.text + sizeof n.text - 1, v, std::chars_format::fixed, 6);
        *r.ptr = '\0';
    } else {
        std::snprintf(n.text, sizeof n.text, "null");
    }
    return n;
}

// The pieces of a document are appended as they are: texts, integers in
// decimal, numbers as number() prints them. No format string is parsed, which
// matters while the frame waits.
void append_piece(std::string& out, std::string_view text)
{
    out.append(text);
}

void append_piece(std::string& out, const json_number& n)
{
    out.append(n.text);
}

template <typename Integer, typename = std::enable_if_t<std::is_integral_v<Integer>>>
void append_piece(std::string& out, Integer v)
{
    char digits[24];
    std::to_chars_result r = std::to_chars(digits, digits + sizeof digits, v);
    out.append(digits, r.ptr);
}

template <typename... Pieces>
void append_all(std::string& out, const Pieces&... pieces)
{
    (append_piece(out, pieces), ...);
}

// "\u00XX": a byte as the JSON escape of the character of its value.
const char* boolean(bool b)
{
    return b ? "true" : "false";
}

int turtle_type(const scene_turtle& t)
{
    if (t.flags & flag::drone)
        return 2;
    if (t.flags & flag::obstacle)
        return 3;
    return 1;
}

void append_turtle(std::string& out, const frame_scene& field, int tid)
{
    const scene_turtle& t = field.turtles[tid];
    append_all(out, "\"tid\":", tid, ",\"time\":", field.tick, ",\"type\":", turtle_type(t), ",\"name\":\"");
    append_json_escaped(out, std::string_view(t.name, strnlen(t.name, NAME_SIZE)));
    append_all(out, "\",\"team\":", t.team, ",\"x\":", number(t.x), ",\"y\":", number(t.y),
               ",\"head\":", number(std::fmod(t.head, 360.0)), ",\"ttl\":", t.ttl, ",");
    // "bttf", the blast's countdown, is the name the viewer and the browsers' scripts read.
    append_all(out, "\"bx\":", number(t.bx), ",\"by\":", number(t.by), ",\"bttf\":", t.blast_frames_left,
               ",\"score\":", t.score, ",\"ncoin\":", t.ncoin, ",");
    constexpr uint32_t collide = event::collide_turtle | event::collide_drone | event::collide_obstacle |
                                 event::collide_wall;
    append_all(out, "\"alive\":", boolean(t.flags & flag::alive), ",\"firing\":", boolean(t.flags & flag::firing),
               ",\"got_hit\":", boolean(t.events & event::got_hit), ",\"collide\":", boolean(t.events & collide),
               ",\"detected\":", boolean(t.events & (event::eyed | event::radar_found)),
               ",\"got_msg\":", boolean(t.events & event::got_msg));
    // Only where a client hid its turtle, so that every other record keeps its bytes.
    if (t.flags & flag::hidden)
        out += ",\"hidden\":true";
}

// "[", then one object for every slot below `count` that `member` writes,
// the later ones opened by `separator`, then "]". `member` appends the inside
// of slot i's object and says whether the slot is listed at all.
template <typename Member>
document json_list(int count, const char* separator, Member member)
{
    std::string out = "[";
    bool first = true;
    for (int i = 0; i < count; i++) {
        std::size_t start = out.size();
        out += first ? "{" : separator;
        if (!member(out, i)) {
            out.resize(start);
            continue;
        }
        out += "}";
        first = false;
    }
    out += "]";
    return owned_document(doc_kind::json, std::move(out));
}

} // namespace

document turtles_json(const frame_scene& field)
{
    return json_list(field.turtle_count, ", {", [&field](std::string& out, int tid) {
        append_turtle(out, field, tid);
        return true;
    });
}

document walls_json(const frame_scene& field)
{
    return json_list(field.wall_count, ",{", [&field](std::string& out, int i) {
        const wall& w = field.walls[i];
        if (w.flags & wall_flag::back_face)
            return false;
        append_all(out, "\"x1\":", number(w.x1), ",\"y1\":", number(w.y1), ",\"x2\":", number(w.x2),
                   ",\"y2\":", number(w.y2), ",\"nx\":", number(w.nx), ",\"ny\":", number(w.ny));
        return true;
    });
}

document coins_json(const frame_scene& field)
{
    return json_list(field.coin_count, ",{", [&field](std::string& out, int i) {
        const scene_coin& c = field.coins[i];
        if (!(c.flags & coin_flag::active))
            return false;
        append_all(out, "\"x\":", number(c.x), ",\"y\":", number(c.y), ",\"ord\":", c.ord);
        return true;
    });
}

document cards_json(const frame_scene& field)
{
    // Bottom first, the order the window draws them in.
    return json_list(MAX_CARD, ",{", [&field](std::string& out, int i) {
        const int32_t s = field.card_order[MAX_CARD - 1 - i];
        if (s < 0 || s >= MAX_CARD || !(field.cards[s].flags & card_flag::active))
            return false;
        append_all(out, "\"card\":", s + 1, ",\"x\":", number(field.cards[s].x), ",\"y\":",
                   number(field.cards[s].y));
        return true;
    });
}

document camera_json(const frame_scene& field, int tid)
{
    double x0 = 0, y0 = 0, z0 = DEFAULT_CAMERA_HEIGHT, x1 = 0, y1 = 0, z1 = 0;
    if (tid >= 0 && tid < field.turtle_count) {
        const scene_turtle& t = field.turtles[tid];
        double a = std::fmod(t.head, 360.0) * PI / 180.0;
        x0 = t.x;
        y0 = t.y;
        z0 = TURTLE_CAMERA_HEIGHT;
        x1 = std::cos(a) * TURTLE_CAMERA_REACH + t.x;
        y1 = std::sin(a) * TURTLE_CAMERA_REACH + t.y;
        z1 = TURTLE_CAMERA_HEIGHT;
    }
    std::string out;
    append_all(out, "{\"x0\":", number(x0), ",\"y0\":", number(y0), ",\"z0\":", number(z0), ",\"x1\":", number(x1),
               ",\"y1\":", number(y1), ",\"z1\":", number(z1), "}");
    return owned_document(doc_kind::json, std::move(out));
}
