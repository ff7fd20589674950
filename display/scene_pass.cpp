// The scene pass (see scene_pass.h).
#include "display/scene_pass.h"

#include "display/floor_things.h"
#include "display/overlays.h"
#include "display/turtle_steps.h"
#include "display/window.h"

#include <GL/glu.h>

namespace {

constexpr double EYE_DISTANCE = 512.0;   // top view: straight above; birds-eye: also this far south
constexpr double VIEW_NEAR = 409.6;
constexpr double TOP_VIEW_FAR = 614.4;   // depth from -102.4 to 102.4 around the floor
constexpr double BIRDS_EYE_FAR = 1024.0;
constexpr double BIRDS_EYE_ASPECT = 1.0;

void camera_setup(const scene_view& view)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (view.birds_eye)
        gluPerspective(view.fov, BIRDS_EYE_ASPECT, VIEW_NEAR, BIRDS_EYE_FAR);
    else
        glOrtho(field_min, field_max, field_min, field_max, VIEW_NEAR, TOP_VIEW_FAR);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    if (view.birds_eye) {
        gluLookAt(0, -EYE_DISTANCE, EYE_DISTANCE, 0, 0, 0, 0, 1, 0);
        glRotated(view.view_angle, 0, 0, 1);
    } else {
        gluLookAt(0, 0, EYE_DISTANCE, 0, 0, 0, 0, 1, 0);
    }
}

// The field's square, facing up, with the whole floor texture on it, unlit.
void floor_square()
{
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glBindTexture(GL_TEXTURE_2D, floor_texture);
    glBegin(GL_QUADS);
    glNormal3d(0, 0, 1);
    glTexCoord2d(0, 0);
    glVertex3d(field_min, field_min, 0);
    glTexCoord2d(1, 0);
    glVertex3d(field_max, field_min, 0);
    glTexCoord2d(1, 1);
    glVertex3d(field_max, field_max, 0);
    glTexCoord2d(0, 1);
    glVertex3d(field_min, field_max, 0);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
}

} // namespace

void draw_scene(const frame_scene& scene)
{
    // In the top view the floor square covers every pixel: only the
    // birds-eye view shows the background around it.
    glClear(scene.view.birds_eye ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    camera_setup(scene.view);
    floor_square();
    if (scene.modes.battle_mode)
        draw_walls(scene);
    // Also in force for the next frame's floor pass.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draw_coins(scene);
    draw_cards(scene);
    draw_turtle_steps(scene);
    if (scene.view.help_shown)
        draw_help_screen();
    if (scene.view.comm_error)
        draw_comm_error();
    if (scene.view.announcement[0] != '\0')
        draw_announcement(scene.view.announcement);
    if (scene.view.replay_line[0] != '\0')
        draw_replay_line(scene.view.replay_line);
    // The floor pass of the next frame runs without it.
    glDisable(GL_DEPTH_TEST);
}
