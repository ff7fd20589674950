// Floor, walls, coins, cards and sight lines (see floor_things.h). Each wall
// is a pair of segments, front and back; each face stands one unit in front
// of its segment, and the front segment carries the cap over both.
#include "display/floor_things.h"

#include "assets/embedded_pictures.h"
#include "assets/sprites.h"
#include "core/fixed_table.h"
#include "display/materials.h"
#include "display/sprite_drawing.h"

#include <GL/gl.h>
#include <array>
#include <cmath>

namespace {

constexpr std::array<double, 3> TILE_STARTS = {-256, -56, 144};
constexpr double WALL_HEIGHT = 15;
constexpr double WALL_TEXTURE_SPAN = 32;  // the stone repeats every 32 units
constexpr rgba WALL_DIFFUSE = {0.5f, 0.5f, 0.3f, 1};
constexpr rgba WALL_AMBIENT = {0.45f, 0.45f, 0.27f, 1};
constexpr double CAP_BEHIND = 2;          // the cap reaches two units behind
constexpr double SIGHT_HEIGHT = 5;
constexpr rgba EYE_COLOR = {1.0f, 0.4f, 0.4f, 1};
constexpr rgba RADAR_COLOR = {0.4f, 0.4f, 1.0f, 1};

fixed_table<int32_t, MAX_COIN> coin_rank;

void cap(const wall& w)
{
    // The unit direction d from start to end is (ny, -nx): n is its left normal.
    const double dx = w.ny, dy = -w.nx;
    glBegin(GL_POLYGON);
    glNormal3d(0, 0, 1);
    glVertex3d(w.x1 - dx, w.y1 - dy, WALL_HEIGHT);
    glVertex3d(w.x1 + w.nx, w.y1 + w.ny, WALL_HEIGHT);
    glVertex3d(w.x2 + w.nx, w.y2 + w.ny, WALL_HEIGHT);
    glVertex3d(w.x2 + dx, w.y2 + dy, WALL_HEIGHT);
    glVertex3d(w.x2 - CAP_BEHIND * w.nx, w.y2 - CAP_BEHIND * w.ny, WALL_HEIGHT);
    glVertex3d(w.x1 - CAP_BEHIND * w.nx, w.y1 - CAP_BEHIND * w.ny, WALL_HEIGHT);
    glEnd();
}

void sight_line(const drawn_turtle& from, int32_t target, point at, rgba color)
{
    if (target < 0)
        return;
    glLineWidth(1);
    front_flat_color(color);
    glBegin(GL_LINES);
    glVertex3d(from.x, from.y, SIGHT_HEIGHT);
    glVertex3d(at.x, at.y, SIGHT_HEIGHT);
    glEnd();
    front_emission(NO_COLOR);
}

} // namespace

void draw_battle_floor()
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (double y : TILE_STARTS)
        for (double x : TILE_STARTS) {
            glRasterPos3d(x, y, 0);
            glDrawPixels(BATTLE_FLOOR_SIZE, BATTLE_FLOOR_SIZE, GL_RGB, GL_UNSIGNED_BYTE, battle_floor_image);
        }
}

void draw_walls(const frame_scene& scene)
{
    front_and_back_material(WALL_DIFFUSE, WALL_AMBIENT);
    // The caps, then the faces in one run of quads with the texture state set
    // once: opaque and depth-tested, they show the same in any order, and a
    // maze's 700 segments set the state twice instead of 1,400 times.
    for (int i = 0; i < scene.wall_count; i++)
        if (!(scene.walls[i].flags & wall_flag::back_face))
            cap(scene.walls[i]);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    sprite_bind(STONE_SLOT);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_QUADS);
    for (int i = 0; i < scene.wall_count; i++) {
        const wall& w = scene.walls[i];
        draw_wall_face(w.x1 + w.nx, w.y1 + w.ny, w.x2 + w.nx, w.y2 + w.ny, w.nx, w.ny);
    }
    // What is drawn later without a normal of its own (a sight line) is lit
    // with the current one: leave the normal of the last segment's last
    // piece, as drawing each face and then its cap would.
    if (scene.wall_count > 0 && !(scene.walls[scene.wall_count - 1].flags & wall_flag::back_face))
        glNormal3d(0, 0, 1);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
}

void draw_wall_face(double x1, double y1, double x2, double y2, double nx, double ny)
{
    const double along = std::hypot(x2 - x1, y2 - y1) / WALL_TEXTURE_SPAN;
    const double up = WALL_HEIGHT / WALL_TEXTURE_SPAN;
    glNormal3d(nx, ny, 0);
    glTexCoord2d(0, 0);
    glVertex3d(x1, y1, 0);
    glTexCoord2d(0, up);
    glVertex3d(x1, y1, WALL_HEIGHT);
    glTexCoord2d(along, up);
    glVertex3d(x2, y2, WALL_HEIGHT);
    glTexCoord2d(along, 0);
    glVertex3d(x2, y2, 0);
}

void draw_coins(const frame_scene& scene)
{
    coin_rank.fill(-1);
    for (int i = 0; i < scene.coin_count; i++)
        if ((scene.coins[i].flags & coin_flag::active) && scene.coins[i].ord >= 0 && scene.coins[i].ord < MAX_COIN)
            coin_rank[scene.coins[i].ord] = i;
    sprite_batch batch;
    for (int k = 0; k < scene.coin_count; k++) {
        const int32_t slot = coin_rank[k];
        if (slot >= 0 && (scene.coins[slot].flags & coin_flag::active))
            batch.coin(k, scene.coin_count, scene.coins[slot].x, scene.coins[slot].y);
    }
}

void draw_cards(const frame_scene& scene)
{
    // Bottom first, so that the rounded corners of a card blend over the
    // cards below it.
    sprite_batch batch;
    for (int p = MAX_CARD - 1; p >= 0; p--) {
        const int32_t s = scene.card_order[p];
        if (s >= 0 && s < MAX_CARD && (scene.cards[s].flags & card_flag::active))
            batch.card(s, scene.cards[s].x, scene.cards[s].y, static_cast<double>(MAX_CARD - p) / MAX_CARD);
    }
}

void draw_sight_lines(const drawn_turtle& from)
{
    sight_line(from, from.eye, from.eye_at, EYE_COLOR);
    sight_line(from, from.radar, from.radar_at, RADAR_COLOR);
}
