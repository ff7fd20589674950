// The floor's kept marks and base layer (see floor_keeping.h). The base and
// the floor are copied into each other pixel for pixel (glBlitFramebuffer,
// nearest). Kept marks are drawn again through display lists, a batch at a
// time, as every mark has been drawn (display/frame.cpp says why). An erase
// repaints only the boxes of tiles that the erased marks could touch: the
// base is copied back into them, and every kept mark that can touch one is
// drawn again with the scissor on it. The scissor drops fragments but
// moves none, so each pixel inside comes out as a repaint of the whole floor
// gives it, and the pixels outside were never touched by the erased marks.
#include "display/floor_keeping.h"

#include "core/log.h"
#include "display/floor_frame.h"
#include "display/trails.h"
#include "display/window.h"
#include "record/kept_marks.h"
#include "sim/floor_tiles.h"
#include "sim/frame_scene.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>

#include <span>

namespace {

constexpr int MARKS_PER_LIST = 4096;

kept_marks kept;
GLuint base_texture = 0, base_frame = 0; // made on first use
bool base_usable = false;
bool base_holds_marks = false; // marks have been merged into it since the last repaint
GLuint batch_list = 0;

bool base_ready()
{
    if (base_frame != 0)
        return base_usable;
    glGenTextures(1, &base_texture);
    base_usable = texture_frame_make(base_texture, base_frame);
    glBindFramebuffer(GL_FRAMEBUFFER, floor_frame_buffer());
    if (!base_usable)
        log_line("floor_keeping(): no base layer can be drawn; no drawings can be erased\n");
    batch_list = glGenLists(1);
    return base_usable;
}

static_assert(FLOOR_PIXELS == WINDOW_SIZE, "floor boxes are pixels of the floor texture");

void copy(GLuint from, GLuint to, floor_box b)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
    glBlitFramebuffer(b.x0, b.y0, b.x1 + 1, b.y1 + 1, b.x0, b.y0, b.x1 + 1, b.y1 + 1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, floor_frame_buffer());
}

// Draws the marks `visit` gives, through display lists of MARKS_PER_LIST.
template <typename Visit>
void draw_batched(Visit visit, float pixels_per_unit = 1)
{
    int in_list = 0;
    const auto close = [&in_list] {
        if (in_list == 0)
            return;
        glEndList();
        glCallList(batch_list);
        in_list = 0;
    };
    visit([&](const owned_marks& m) {
        if (in_list == 0)
            glNewList(batch_list, GL_COMPILE);
        draw_floor_marks(m.marks, pixels_per_unit);
        if (++in_list == MARKS_PER_LIST)
            close();
    });
    close();
}

// The scissor on a box of the floor, in a target of `pixels_per_unit` pixels a floor pixel.
void scissor(floor_box b, float pixels_per_unit)
{
    const auto at = [pixels_per_unit](int pixel) { return static_cast<GLint>(static_cast<float>(pixel) * pixels_per_unit); };
    glScissor(at(b.x0), at(b.y0), at(b.x1 + 1) - at(b.x0), at(b.y1 + 1) - at(b.y0));
}

// The base layer stretched over the field, texel for texel at one pixel a unit.
void draw_base()
{
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, base_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBegin(GL_QUADS);
    glTexCoord2d(0, 0);
    glVertex2d(field_min, field_min);
    glTexCoord2d(1, 0);
    glVertex2d(field_max, field_min);
    glTexCoord2d(1, 1);
    glVertex2d(field_max, field_max);
    glTexCoord2d(0, 1);
    glVertex2d(field_min, field_max);
    glEnd();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
}

} // namespace

void floor_keeping_repainted()
{
    kept.clear();
    base_holds_marks = false;
    if (base_ready())
        copy(floor_frame_buffer(), base_frame, WHOLE_FLOOR);
}

tile_boxes floor_keeping_erase(const frame_scene& scene)
{
    if (scene.erased_count == 0)
        return {};
    const std::span<const mark_owner> owners(scene.erased.data(), static_cast<size_t>(scene.erased_count));
    tile_set uncovered;
    if (kept.erase(owners, uncovered) == 0 || !base_ready())
        return {};
    const tile_boxes repainted = tile_set_boxes(uncovered);
    const std::span<const floor_box> boxes(repainted.boxes.data(), static_cast<size_t>(repainted.count));
    // Copies leave out what the scissor leaves out: all of them first.
    for (const floor_box& b : boxes)
        copy(base_frame, floor_frame_buffer(), b);
    glEnable(GL_SCISSOR_TEST);
    for (const floor_box& b : boxes) {
        scissor(b, 1);
        draw_batched([b](const mark_visitor& draw) { kept.visit_touching(b, draw); });
    }
    glDisable(GL_SCISSOR_TEST);
    return repainted;
}

void floor_keeping_add(const frame_scene& scene)
{
    for (const owned_marks& m : scene.marks)
        kept.add(m);
    if (!kept.past_limit() || !base_ready())
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, base_frame);
    draw_batched([](const mark_visitor& draw) { kept.merge_oldest(draw); });
    base_holds_marks = true;
    glBindFramebuffer(GL_FRAMEBUFFER, floor_frame_buffer());
}

void floor_keeping_keep_at_most(size_t marks)
{
    kept.keep_at_most(marks);
}

bool floor_keeping_base_holds_marks()
{
    return base_holds_marks;
}

void floor_keeping_draw_again(float pixels_per_unit, std::span<const floor_box> boxes)
{
    if (!base_ready())
        return;
    // base_ready binds the floor's framebuffer when it makes the base: the
    // caller's goes back.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
    glEnable(GL_SCISSOR_TEST);
    for (const floor_box& b : boxes) {
        scissor(b, pixels_per_unit);
        draw_base();
        draw_batched([b](const mark_visitor& draw) { kept.visit_touching(b, draw); }, pixels_per_unit);
    }
    glDisable(GL_SCISSOR_TEST);
}
