// Request routing: target, path segments, and the choice of document. The
// JSON documents of the field are built from a copy of the field taken in
// one go (web/field_for_documents.h), so that one never mixes the states
// before and after a command or a frame. The snapshots come from
// web/snapshot_cache.h; the camera, which depends on the path, is built for
// each request and tagged by its bytes; the floor picture and the card faces
// are PNG files.
#include "web/routing.h"

#include "core/fixed_table.h"
#include "core/floor_image.h"
#include "core/text_nocase.h"
#include "sim/scene_field.h"
#include "web/announcement_document.h"
#include "web/card_faces.h"
#include "web/field_for_documents.h"
#include "web/floor_document.h"
#include "web/input_route.h"
#include "web/json_documents.h"
#include "web/percent_decode.h"
#include "web/replay_document.h"
#include "web/snapshot_cache.h"
#include "web/teach_page.h"
#include "web/viewer_page.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr const char* FINE_FLOOR_QUERY = "scale=4";

// The request target: the second space-separated word of the line, followed
// by the space that ends it, cut after TARGET_MAX characters.
void take_target(const char* line, target_buffer& target)
{
    int length = 0;
    int spaces = 0;
    for (const char* c = line; *c != '\0' && length < TARGET_MAX; c++) {
        if (spaces > 0)
            target[length++] = *c;
        if (*c == ' ' && ++spaces == 2)
            break;
    }
    target[length] = '\0';
}

struct path_segments {
    fixed_table<const char*, MAX_SEGMENTS> segment{};
    int count = 0;
    bool too_many = false;
};

// Splits `path` in place at every "/", skipping empty segments.
path_segments split_path(char* path)
{
    path_segments split;
    char* c = path;
    while (*c != '\0') {
        if (*c == '/') {
            *c++ = '\0';
            continue;
        }
        if (split.count == MAX_SEGMENTS) {
            split.too_many = true;
            break;
        }
        split.segment[split.count++] = c;
        while (*c != '\0' && *c != '/')
            c++;
    }
    return split;
}

bool digits_only(const char* s)
{
    if (*s == '\0')
        return false;
    for (; *s != '\0'; s++)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

// The turtle that a path's first segment names once it is percent-decoded;
// -1 when none. A decoded zero byte is in no name.
int find_named_turtle(const frame_scene& field, const char* segment)
{
    target_buffer name;
    const std::size_t length = percent_decode(segment, name.data());
    return std::strlen(name.data()) == length ? find_turtle(field, name.data()) : -1;
}

std::optional<document> choose_document(const path_segments& path, const http_request& request)
{
    // An escaped letter names the same document ("/c%61rd/1" is "/card/1"),
    // as a proxy in front reads the path when it chooses what to cache.
    target_buffer last_buffer, prev_buffer;
    percent_decode_unreserved(path.segment[path.count - 1], last_buffer.data());
    percent_decode_unreserved(path.count >= 2 ? path.segment[path.count - 2] : "", prev_buffer.data());
    const char* last = last_buffer.data();
    const char* prev = prev_buffer.data();
    if (text_equal_nocase(last, "turtle"))
        return snapshot_document(snapshot::turtles);
    if (text_equal_nocase(last, "wall"))
        return snapshot_document(snapshot::walls);
    if (text_equal_nocase(last, "coin"))
        return snapshot_document(snapshot::coins);
    if (text_equal_nocase(last, "card"))
        return snapshot_document(snapshot::cards);
    if (text_equal_nocase(last, "camera")) {
        thread_local frame_scene field;
        field_part(scene_take_turtles, field);
        return tagged_by_content(camera_json(field, find_named_turtle(field, path.segment[0])));
    }
    if (text_equal_nocase(last, "floor"))
        return floor_document();
    // The fine floor; any other query of the floor is the floor, as a proxy
    // that drops queries would answer it.
    if (prefix_equal_nocase(last, "floor?", 6))
        return floor_document(text_equal_nocase(last + 6, FINE_FLOOR_QUERY) ? FINE_FLOOR_SCALE : 1);
    if (text_equal_nocase(last, "say"))
        return announcement_document();
    if (path.count == 2 && request.post && text_equal_nocase(prev, "input"))
        return input_post(request, last);
    if (path.count == 1 && text_equal_nocase(last, "teach"))
        return request.post ? teach_command(request) : teach_page();
    if (replay_plays() && text_equal_nocase(last, "replay"))
        return replay_json();
    if (replay_plays() && request.post && path.count >= 2 && path.count <= 3 &&
        text_equal_nocase(path.segment[0], "replay"))
        if (std::optional<document> answer = replay_control(path.segment[1], path.count == 3 ? path.segment[2] : ""))
            return answer;
    if (text_equal_nocase(prev, "img"))
        return image_document(std::strtol(last, nullptr, 10));
    if (text_equal_nocase(prev, "card"))
        return card_face_document(std::strtol(last, nullptr, 10));
    return viewer_page_for_request(request);
}

} // namespace

int find_turtle(const frame_scene& field, const char* s)
{
    if (s == nullptr || *s == '\0')
        return -1;
    auto alive = [&field](long slot) { return slot < field.turtle_count && (field.turtles[slot].flags & flag::alive); };
    if ((s[0] == '$' || s[0] == '~') && digits_only(s + 1)) {
        // Any number of digits: past the table's size no slot can match.
        long slot = 0;
        for (const char* d = s + 1; *d != '\0' && slot < MAX_TURTLE; d++)
            slot = slot * 10 + (*d - '0');
        return alive(slot) ? static_cast<int>(slot) : -1;
    }
    for (int tid = 0; tid < field.turtle_count; tid++)
        if (alive(tid) && text_equal_nocase(field.turtles[tid].name, s))
            return tid;
    return -1;
}

char* request_path(const char* request_line, target_buffer& buffer)
{
    take_target(request_line, buffer);
    char* path = buffer.data();
    if (*path == '/')
        path++;
    std::size_t length = std::strlen(path);
    if (length > 0 && path[length - 1] == ' ')
        path[length - 1] = '\0';
    return path;
}

std::optional<document> route_request(const http_request& request)
{
    try {
        target_buffer target;
        path_segments split = split_path(request_path(request.line, target));
        if (split.count == 0 || split.too_many)
            return viewer_page_for_request(request);
        return choose_document(split, request);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}
