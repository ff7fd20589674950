// The frame, in this order:
//   floor pass  in floor_texture itself (display/floor_frame.h): repainted in
//               the background colour when floor_valid is 0, else left as
//               it is;
//   locked      the step of the frame's source (core/field_source.h: the
//               live field step of sim/world_frame.h, or a recorded frame
//               played back) with the GL hooks: the new floor marks,
//               recorded in one display list; the scene pass (camera, the
//               textured floor square, then walls, coins, cards, turtles and
//               overlays), recorded in another; for the live field the
//               release of the paced clients;
//   replay      the recorded marks into the floor texture, then the scene
//               into the buffer the frame is drawn into, rendered with the
//               lock released; a changed floor read back for the web viewer,
//               when due;
//   capture     the screen capture, if one was asked for (the window then
//               swaps the buffers).
// The floor pass runs before the lock, so it works on a snapshot of the values
// that commands change: a frame never mixes two background colours.
#include "display/frame.h"

#include "core/announcement.h"
#include "core/field_source.h"
#include "core/steady_seconds.h"
#include "core/world.h"
#include "core/world_lock.h"
#include "display/draw_hooks.h"
#include "display/floor_frame.h"
#include "display/floor_readback.h"
#include "display/floor_things.h"
#include "display/overlays.h"
#include "display/screen_capture.h"
#include "display/turtle_models.h"
#include "display/window.h"

#include <GL/glu.h>

int32_t floor_dirty = 0;

namespace {

// The recorded drawing of the frame, made on first use: the floor marks,
// then the scene.
GLuint frame_lists = 0;
constexpr GLuint MARKS_LIST = 0;
constexpr GLuint SCENE_LIST = 1;

constexpr double EYE_DISTANCE = 512.0;   // top view: straight above; birds-eye: also this far south
constexpr double VIEW_NEAR = 409.6;
constexpr double TOP_VIEW_FAR = 614.4;   // depth from -102.4 to 102.4 around the floor
constexpr double BIRDS_EYE_FAR = 1024.0;
constexpr double BIRDS_EYE_ASPECT = 1.0;

// What the floor pass needs of the world, read under the lock in one go.
floor_view floor_view_take()
{
    world_guard guard(world_lock);
    return frame_source->view();
}

// A square over [lo, hi] on both axes, facing up, textured with the whole of
// the bound texture.
void floor_square(double lo, double hi)
{
    glBegin(GL_QUADS);
    glNormal3d(0, 0, 1);
    glTexCoord2d(0, 0);
    glVertex3d(lo, lo, 0);
    glTexCoord2d(1, 0);
    glVertex3d(hi, lo, 0);
    glTexCoord2d(1, 1);
    glVertex3d(hi, hi, 0);
    glTexCoord2d(0, 1);
    glVertex3d(lo, hi, 0);
    glEnd();
}

void floor_texture_begin()
{
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBindTexture(GL_TEXTURE_2D, floor_texture);
}

void floor_texture_end()
{
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
}

void floor_pass(const floor_view& view)
{
    floor_dirty = 0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(field_min, field_max, field_min, field_max);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (!view.repaint)
        return;
    glClearColor(static_cast<GLclampf>(view.floor_color.r), static_cast<GLclampf>(view.floor_color.g),
                 static_cast<GLclampf>(view.floor_color.b), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (view.battle)
        draw_battle_floor();
    floor_dirty = 1;
}

void camera_setup()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (birds_eye)
        gluPerspective(fov, BIRDS_EYE_ASPECT, VIEW_NEAR, BIRDS_EYE_FAR);
    else
        glOrtho(field_min, field_max, field_min, field_max, VIEW_NEAR, TOP_VIEW_FAR);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (birds_eye) {
        gluLookAt(0, -EYE_DISTANCE, EYE_DISTANCE, 0, 0, 0, 0, 1, 0);
        glRotated(view_angle, 0, 0, 1);
    } else {
        gluLookAt(0, 0, EYE_DISTANCE, 0, 0, 0, 0, 1, 0);
    }
}

// The floor marks are done: what the field step draws from here on is the
// scene, drawn after the marks have gone into the floor texture.
void scene_begin()
{
    if (frame_lists != 0) {
        glEndList();
        glNewList(frame_lists + SCENE_LIST, GL_COMPILE);
    } else {
        floor_frame_end();
    }
    draw_scene_before_turtles();
}

// The frame with its scene, or only what persists from it: the floor
// marks, drawn into the floor texture.
void frame_draw(bool scene)
{
    const floor_view view = floor_view_take();
    if (scene)
        turtle_models_prepare();
    if (frame_lists == 0)
        frame_lists = glGenLists(2);
    floor_frame_begin();
    floor_pass(view);
    draw_ops ops{};
    if (scene) {
        ops = gl_draw_ops;
        ops.scene = scene_begin;
    } else {
        ops.marks = gl_draw_ops.marks;
    }
    {
        // Under the lock the drawing is only recorded; GL renders it after the
        // lock is released, so the servers never wait for the rasteriser.
        world_guard guard(world_lock);
        if (frame_lists != 0)
            glNewList(frame_lists + MARKS_LIST, GL_COMPILE);
        frame_source->step(ops);
        if (frame_lists != 0)
            glEndList();
    }
    if (frame_lists != 0)
        glCallList(frame_lists + MARKS_LIST);
    if (scene) {
        floor_frame_end();
        if (frame_lists != 0)
            glCallList(frame_lists + SCENE_LIST);
    }
    floor_readback(floor_dirty);
    // The finished frame is still in the buffer drawn into: the capture reads it there.
    if (scene)
        screen_capture_take();
}

} // namespace

void draw_scene_before_turtles()
{
    // In the top view the floor square covers every pixel: only the
    // birds-eye view shows the background around it.
    glClear(birds_eye ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    camera_setup();
    glEnable(GL_CULL_FACE);
    floor_texture_begin();
    floor_square(field_min, field_max);
    floor_texture_end();
    glDisable(GL_CULL_FACE);
    if (battle_mode)
        draw_walls();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_coins();
    draw_cards();
}

void draw_scene_after_turtles()
{
    if (help_shown)
        draw_help_screen();
    if (comm_error)
        draw_comm_error();
    if (const char* said = announcement_shown(steady_seconds()); *said)
        draw_announcement(said);
    glDisable(GL_DEPTH_TEST);
}

void frame_render()
{
    frame_draw(true);
}

void frame_render_floor()
{
    frame_draw(false);
}

void frame_undrawn()
{
    world_guard guard(world_lock);
    frame_source->view();
    frame_source->step({});
}
