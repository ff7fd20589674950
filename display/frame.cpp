// The frame, in this order:
//   floor pass  restore the floor image from floor_texture, or repaint it in
//               the background colour when floor_valid is 0;
//   locked      the per-frame simulation and the new floor marks; the copy of
//               the floor into floor_texture when it changed; the scene pass
//               (camera, the textured floor square, then walls, coins, cards,
//               turtles and overlays); the release of the paced clients;
//               the GL drawing of this stretch is recorded in a display list;
//   replay      the recorded drawing, rendered with the lock released;
//   swap.
// The floor pass runs before the lock, so it works on a snapshot of the values
// that commands change: a frame never mixes two background colours.
#include "display/frame.h"

#include "controls/screen_capture.h"
#include "core/world.h"
#include "core/world_lock.h"
#include "display/floor_things.h"
#include "display/overlays.h"
#include "display/trails.h"
#include "display/turtle_models.h"
#include "display/window.h"
#include "server/turtle_server.h"
#include "sim/battle.h"
#include "sim/coins.h"

#include <GL/glut.h>

int32_t floor_dirty = 0;

namespace {

GLuint frame_list = 0; // the recorded drawing of the frame, made on first use

constexpr double EYE_DISTANCE = 512.0;   // top view: straight above; birds-eye: also this far south
constexpr double VIEW_NEAR = 409.6;
constexpr double TOP_VIEW_FAR = 614.4;   // depth from -102.4 to 102.4 around the floor
constexpr double BIRDS_EYE_FAR = 1024.0;
constexpr double BIRDS_EYE_ASPECT = 1.0;

// What the floor pass needs of the world, read under the lock in one go.
struct frame_view {
    rgb floor_color;
    int32_t battle;
    bool repaint;
};

frame_view frame_view_take()
{
    frame_guard guard(world_lock);
    // Marking the floor valid in the same stretch as reading the colour: a
    // command that changes both afterwards gets the next frame's repaint.
    const bool repaint = floor_valid.exchange(1) == 0;
    return frame_view{background, battle_mode, repaint};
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

void floor_restore()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, 1, 0, 1);
    floor_texture_begin();
    floor_square(0, 1);
    floor_texture_end();
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void floor_pass(const frame_view& view)
{
    floor_dirty = 0;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(field_min, field_max, field_min, field_max);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (!view.repaint) {
        glClear(GL_COLOR_BUFFER_BIT);
        floor_restore();
        return;
    }
    glClearColor(static_cast<GLclampf>(view.floor_color.r), static_cast<GLclampf>(view.floor_color.g),
                 static_cast<GLclampf>(view.floor_color.b), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    if (view.battle)
        draw_battle_floor();
    floor_dirty = 1;
}

void floor_marks()
{
    for (int t = 0; t < turtle_count; t++)
        draw_floor_marks(t);
}

void overlays()
{
    if (help_shown)
        draw_help_screen();
    if (comm_error)
        draw_comm_error();
}

void floor_copy_if_dirty()
{
    if (!floor_dirty)
        return;
    glBindTexture(GL_TEXTURE_2D, floor_texture);
    glReadBuffer(GL_BACK);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, WINDOW_SIZE, WINDOW_SIZE, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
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

void scene_pass()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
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
    // The turtles: each advances its bullet, dying and blast as it is drawn.
    battle_frame();
    overlays();
    glDisable(GL_DEPTH_TEST);
}

} // namespace

void display_handler()
{
    const frame_view view = frame_view_take();
    floor_pass(view);
    turtle_models_prepare();
    if (frame_list == 0)
        frame_list = glGenLists(1);
    {
        // Under the lock the drawing is only recorded; GL renders it after the
        // lock is released, so the servers never wait for the rasteriser.
        frame_guard guard(world_lock);
        coin_watch(); // before the turtles are drawn
        if (frame_list != 0)
            glNewList(frame_list, GL_COMPILE);
        floor_marks();
        floor_copy_if_dirty();
        scene_pass();
        if (frame_list != 0)
            glEndList();
        release_paced_clients();
    }
    if (frame_list != 0)
        glCallList(frame_list);
    // The finished frame is still in the back buffer: the capture reads it there.
    screen_capture_take();
    glutSwapBuffers();
}
