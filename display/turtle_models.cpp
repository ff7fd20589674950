// Turtle models and the battle spheres (see turtle_models.h). The body is
// built in body coordinates: origin at the turtle's centre 5 units above the
// floor, x forward along the heading, y to its left, z up.
#include "display/turtle_models.h"

#include "core/settings.h"
#include "display/materials.h"
#include "display/solid_meshes.h"
#include "display/sprite_drawing.h"

#include <GL/glut.h>
#include <array>
#include <cmath>

namespace {

constexpr int TEAM_COLORS = 5;
constexpr std::array<rgba, TEAM_COLORS> TEAM_DIFFUSE = {{
    {0.2f, 1.0f, 0.1f, 1}, // no team: green
    {0.7f, 0.3f, 1.0f, 1}, // violet
    {0.5f, 0.9f, 0.9f, 1}, // pale cyan
    {0.1f, 0.1f, 1.0f, 1}, // blue
    {0.8f, 0.9f, 0.0f, 1}, // yellow
}};
constexpr float TEAM_AMBIENT_SHARE = 0.6f;

constexpr double BODY_HEIGHT = 5;
constexpr double HEAD_AHEAD = 11.5;
constexpr double HEAD_RADIUS = 2.5;
constexpr double LEG_RADIUS = 2;
constexpr double LEG_REACH = 5;     // legs stand 5 ahead and behind the centre
constexpr double LEG_SIDE = 8;
constexpr double LEG_DROP = -2;
constexpr int SMALL_SLICES = 8;
constexpr double SHELL_RADIUS = 10;
constexpr double SHELL_WIDTH = 0.7;
constexpr double SHELL_HEIGHT = 0.5;
constexpr int SHELL_SLICES = 12;
constexpr double TAIL_BASE = -8;
constexpr double TAIL_RADIUS = 1;
constexpr double TAIL_LENGTH = 6;
constexpr int TAIL_STACKS = 4;
constexpr double LEG_PERIOD_DIVISOR = 7;
constexpr double HEAD_PERIOD_DIVISOR = 28;
constexpr double SLOT_OFFSET = 0.3;  // keeps neighbouring slots out of step

constexpr double SPHERE_HEIGHT = 3;  // bullet, blast and explosion centres
constexpr double BULLET_RADIUS = 5;
constexpr double BLAST_RADIUS = 15;
constexpr int SPHERE_SLICES = 16;
constexpr rgba BULLET_DIFFUSE = {1.0f, 0.9f, 0.5f, 1};
constexpr rgba BULLET_AMBIENT = {1.0f, 0.8f, 0.0f, 1};
constexpr rgba EXPLOSION_COLOR = {1.0f, 0.2f, 0.0f, 0.8f};

// The toolkit computes (and allocates) a solid's vertices anew on every call,
// which with 30 turtles of seven solids each took much of a frame. The few
// solids the models use are compiled once into display lists, before any
// frame is recorded (a list cannot be compiled inside another), and replayed.
struct solid_shape {
    bool cone;
    double radius, length;
    int slices, stacks;
};

constexpr std::array<solid_shape, 6> SOLIDS = {{
    {false, HEAD_RADIUS, 0, SMALL_SLICES, SMALL_SLICES},
    {false, LEG_RADIUS, 0, SMALL_SLICES, SMALL_SLICES},
    {false, SHELL_RADIUS, 0, SHELL_SLICES, SHELL_SLICES},
    {true, TAIL_RADIUS, TAIL_LENGTH, SMALL_SLICES, TAIL_STACKS},
    {false, BULLET_RADIUS, 0, SPHERE_SLICES, SPHERE_SLICES},
    {false, BLAST_RADIUS, 0, SPHERE_SLICES, SPHERE_SLICES},
}};

GLuint solid_lists = 0; // SOLIDS.size() consecutive lists, 0 until made

// The toolkit's solids in the window (its pixels, as they always were); our
// own meshes offscreen, where the toolkit has no window to work with.
void build_solid(const solid_shape& s)
{
    if (settings.headless) {
        if (s.cone)
            mesh_cone(s.radius, s.length, s.slices, s.stacks);
        else
            mesh_sphere(s.radius, s.slices, s.stacks);
    } else if (s.cone) {
        glutSolidCone(s.radius, s.length, s.slices, s.stacks);
    } else {
        glutSolidSphere(s.radius, s.slices, s.stacks);
    }
}

void draw_solid(const solid_shape& s)
{
    for (size_t k = 0; k < SOLIDS.size() && solid_lists != 0; k++) {
        const solid_shape& known = SOLIDS[k];
        if (known.cone == s.cone && known.radius == s.radius && known.length == s.length &&
            known.slices == s.slices && known.stacks == s.stacks) {
            glCallList(solid_lists + static_cast<GLuint>(k));
            return;
        }
    }
    build_solid(s);
}

void solid_sphere(double radius, int slices)
{
    draw_solid({false, radius, 0, slices, slices});
}

void sphere_at(double x, double y, double z, double radius, int slices)
{
    glPushMatrix();
    glTranslated(x, y, z);
    solid_sphere(radius, slices);
    glPopMatrix();
}

// Diffuse and ambient of the team's colour, front faces.
void team_material(int32_t team)
{
    const rgba d = TEAM_DIFFUSE[static_cast<size_t>(((team % TEAM_COLORS) + TEAM_COLORS) % TEAM_COLORS)];
    const float k = TEAM_AMBIENT_SHARE;
    front_material(d, {k * d.r, k * d.g, k * d.b, 1});
}

void blast_sphere(point at, double a)
{
    const float alpha = static_cast<float>(a);
    front_material({BULLET_DIFFUSE.r, BULLET_DIFFUSE.g, BULLET_DIFFUSE.b, alpha},
                   {BULLET_AMBIENT.r, BULLET_AMBIENT.g, BULLET_AMBIENT.b, alpha});
    sphere_at(at.x, at.y, SPHERE_HEIGHT, BLAST_RADIUS, SPHERE_SLICES);
}

} // namespace

double leg_phase(uint32_t tick, int t)
{
    return std::sin(static_cast<double>(tick) / LEG_PERIOD_DIVISOR + SLOT_OFFSET * t);
}

double head_bob(uint32_t tick, int t)
{
    return std::sin(static_cast<double>(tick) / HEAD_PERIOD_DIVISOR + SLOT_OFFSET * t);
}

void draw_turtle_body(const drawn_turtle& t, double e, double f, int coin_count)
{
    if (t.flags & flag::obstacle) {
        draw_obstacle_sprite(t.x, t.y);
        return;
    }
    if (t.flags & flag::drone) {
        draw_drone_sprite(t.x, t.y);
        return;
    }
    // Above every coin on the floor, under the shell: its corners show.
    if (t.ncoin > 0)
        draw_coin_sprite(coin_count, coin_count, t.x, t.y);
    glPushMatrix();
    glTranslated(t.x, t.y, BODY_HEIGHT);
    glRotated(t.head, 0, 0, 1);
    team_material(t.team);
    // Closed, opaque solids: their back faces are always hidden by their front.
    glEnable(GL_CULL_FACE);
    sphere_at(HEAD_AHEAD, 0, f, HEAD_RADIUS, SMALL_SLICES);
    sphere_at(e - LEG_REACH, LEG_SIDE, LEG_DROP, LEG_RADIUS, SMALL_SLICES);
    sphere_at(LEG_REACH - e, LEG_SIDE, LEG_DROP, LEG_RADIUS, SMALL_SLICES);
    sphere_at(-LEG_REACH - e, -LEG_SIDE, LEG_DROP, LEG_RADIUS, SMALL_SLICES);
    sphere_at(e + LEG_REACH, -LEG_SIDE, LEG_DROP, LEG_RADIUS, SMALL_SLICES);
    // The scaled shell needs its normals renormalised to be lit right.
    glEnable(GL_NORMALIZE);
    glPushMatrix();
    glScaled(1, SHELL_WIDTH, SHELL_HEIGHT);
    solid_sphere(SHELL_RADIUS, SHELL_SLICES);
    glPopMatrix();
    glDisable(GL_NORMALIZE);
    // The cone's axis turned from +z to -x: the tail points backwards.
    glPushMatrix();
    glTranslated(TAIL_BASE, 0, 0);
    glRotated(-90, 0, 1, 0);
    draw_solid({true, TAIL_RADIUS, TAIL_LENGTH, SMALL_SLICES, TAIL_STACKS});
    glPopMatrix();
    glDisable(GL_CULL_FACE);
    glPopMatrix();
}

void turtle_models_prepare()
{
    if (solid_lists != 0)
        return;
    solid_lists = glGenLists(static_cast<GLsizei>(SOLIDS.size()));
    for (size_t k = 0; k < SOLIDS.size() && solid_lists != 0; k++) {
        glNewList(solid_lists + static_cast<GLuint>(k), GL_COMPILE);
        build_solid(SOLIDS[k]);
        glEndList();
    }
}

void draw_bullet(point at)
{
    front_material(BULLET_DIFFUSE, BULLET_AMBIENT);
    sphere_at(at.x, at.y, SPHERE_HEIGHT, BULLET_RADIUS, SPHERE_SLICES);
}

void draw_bullet_stop(point at)
{
    blast_sphere(at, 1.0);
}

void draw_blast(point at, double a)
{
    glEnable(GL_BLEND);
    blast_sphere(at, a);
    glDisable(GL_BLEND);
}

void draw_explosion(point at)
{
    glEnable(GL_BLEND);
    front_material(EXPLOSION_COLOR, EXPLOSION_COLOR);
    sphere_at(at.x, at.y, SPHERE_HEIGHT, BLAST_RADIUS, SPHERE_SLICES);
    glDisable(GL_BLEND);
}
