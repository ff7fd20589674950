// The frame, in this order:
//   floor pass  in floor_texture itself (display/floor_frame.h): repainted in
//               the scene's floor colour (and the battle floor) when the
//               scene says so, else left as it is; drawn again from the
//               kept marks when the scene erases an owner's drawings
//               (display/floor_keeping.h); then the scene's new floor marks
//               drawn into it, and kept, and into the fine floor while
//               browsers ask for it (display/fine_floor.h);
//   scene pass  into the buffer the frame is drawn into (scene_pass.h);
//   read-back   a changed floor read back for the web viewer, when due;
//   capture     the screen capture, if one was asked for (the window then
//               swaps the buffers).
#include "display/frame.h"

#include "display/fine_floor.h"
#include "display/floor_frame.h"
#include "display/floor_keeping.h"
#include "display/floor_readback.h"
#include "display/floor_things.h"
#include "display/scene_pass.h"
#include "display/screen_capture.h"
#include "display/trails.h"
#include "display/turtle_models.h"

#include <GL/glu.h>

namespace {

// The floor image changed in this frame's floor pass and must be read back
// for the web viewer: a repaint or new marks.
bool floor_dirty = false;

// The frame's two drawings, marks and scene, each made into a display list
// and then called: Mesa's software renderer puts some edges and texels a
// pixel apart when the same primitives come without a list, and every
// picture the program has shown came through one. Made on first use; 0 when
// none could be had, and the drawing is given directly.
GLuint frame_lists = 0;
constexpr GLuint MARKS_LIST = 0;
constexpr GLuint SCENE_LIST = 1;

template <typename Drawing>
void through_list(GLuint list, Drawing draw)
{
    if (frame_lists == 0) {
        draw();
        return;
    }
    glNewList(frame_lists + list, GL_COMPILE);
    draw();
    glEndList();
    glCallList(frame_lists + list);
}

void floor_pass(const scene_floor& floor)
{
    floor_dirty = false;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(field_min, field_max, field_min, field_max);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (!floor.repaint)
        return;
    glClearColor(static_cast<GLclampf>(floor.color.r), static_cast<GLclampf>(floor.color.g),
                 static_cast<GLclampf>(floor.color.b), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (floor.battle)
        draw_battle_floor();
    floor_keeping_repainted();
    floor_dirty = true;
}

// The frame with its scene, or only what persists from it: the floor
// marks, drawn into the floor texture.
void frame_draw(const frame_scene& scene, bool whole)
{
    if (whole)
        turtle_models_prepare();
    if (frame_lists == 0)
        frame_lists = glGenLists(2);
    floor_frame_begin();
    floor_pass(scene.floor);
    const tile_boxes erased = floor_keeping_erase(scene);
    fine_floor_erase(erased);
    if (erased.count > 0 || !scene.marks.empty())
        floor_dirty = true;
    through_list(MARKS_LIST, [&scene] {
        for (const owned_marks& m : scene.marks)
            draw_floor_marks(m.marks);
    });
    floor_keeping_add(scene);
    fine_floor_frame(scene, scene.floor.repaint);
    if (whole) {
        floor_frame_end();
        through_list(SCENE_LIST, [&scene] { draw_scene(scene); });
    }
    floor_readback(floor_dirty);
    // The finished frame is still in the buffer drawn into: the capture reads it there.
    if (whole)
        screen_capture_take();
}

} // namespace

void frame_render(const frame_scene& scene)
{
    frame_draw(scene, true);
}

void frame_render_floor(const frame_scene& scene)
{
    frame_draw(scene, false);
}
