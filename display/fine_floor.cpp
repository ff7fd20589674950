// The fine floor (see fine_floor.h).
#include "display/fine_floor.h"

#include "core/floor_image.h"
#include "core/log.h"
#include "display/floor_frame.h"
#include "display/floor_keeping.h"
#include "display/trails.h"
#include "display/window.h"
#include "sim/frame_scene.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <chrono>
#include <span>
#include <vector>

namespace {

constexpr int SIZE = floor_image_size(FINE_FLOOR_SCALE);
constexpr float SCALE = FINE_FLOOR_SCALE;

GLuint fine_texture = 0, fine_frame = 0; // made when first asked for
bool usable = false;
bool drawn = false;                      // it holds the floor as it stands
bool erased = false;                     // an erase changed it since the last frame
std::vector<uint8_t> texels;

bool ready()
{
    if (fine_frame != 0)
        return usable;
    glGenTextures(1, &fine_texture);
    usable = texture_frame_make(fine_texture, fine_frame, SIZE);
    if (!usable)
        log_line("fine_floor(): the fine floor cannot be drawn into; /floor?scale=4 stays the floor's\n");
    return usable;
}

// Draws into the fine floor until back_to(floor): its framebuffer and viewport.
void bind_fine()
{
    glBindFramebuffer(GL_FRAMEBUFFER, fine_frame);
    glViewport(0, 0, SIZE, SIZE);
}

void back_to(GLuint floor)
{
    glViewport(0, 0, WINDOW_SIZE, WINDOW_SIZE);
    glBindFramebuffer(GL_FRAMEBUFFER, floor);
}

} // namespace

void fine_floor_erase(const tile_boxes& drawn_again)
{
    if (!drawn || drawn_again.count == 0)
        return;
    const GLuint floor = floor_frame_buffer();
    bind_fine();
    // Marks merged into the base would come out coarser in the boxes than
    // around them, where they were drawn at this scale: all of it afresh then.
    const auto boxes = floor_keeping_base_holds_marks()
                           ? std::span(&WHOLE_FLOOR, 1)
                           : std::span(drawn_again.boxes.data(), static_cast<size_t>(drawn_again.count));
    floor_keeping_draw_again(SCALE, boxes);
    erased = true;
    back_to(floor);
}

void fine_floor_frame(const frame_scene& scene, bool repainted)
{
    const auto now = std::chrono::steady_clock::now();
    if (!fine_floor_wanted(now)) {
        drawn = false; // when it is asked for again it starts afresh
        return;
    }
    const GLuint floor = floor_frame_buffer();
    if (!ready()) {
        glBindFramebuffer(GL_FRAMEBUFFER, floor);
        return;
    }
    bind_fine();
    const bool changed = !drawn || repainted || erased || !scene.marks.empty();
    erased = false;
    if (!drawn || repainted) {
        floor_keeping_draw_again(SCALE, std::span(&WHOLE_FLOOR, 1));
        drawn = true;
    } else {
        for (const owned_marks& m : scene.marks)
            draw_floor_marks(m.marks, SCALE);
    }
    if (floor_readback_due(changed, now, FINE_FLOOR_SCALE)) {
        texels.resize(floor_image_bytes(FINE_FLOOR_SCALE));
        glBindTexture(GL_TEXTURE_2D, fine_texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        floor_image_publish(texels.data(), FINE_FLOOR_SCALE);
    }
    back_to(floor);
}
