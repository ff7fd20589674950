// Flat textured sprites (see sprite_drawing.h). The small sprites span 19
// units, from -10 to +9 about their point; a card is 75 by 104 units, one
// texel per unit.
#include "display/sprite_drawing.h"

#include "display/textures.h"

#include <GL/gl.h>

namespace {

constexpr double SPRITE_LOW = -10;
constexpr double SPRITE_HIGH = 9;
constexpr double DRONE_HEIGHT = 2;
constexpr double OBSTACLE_HEIGHT = 3;
constexpr double COIN_LOWEST = 1;
constexpr double COIN_RISE = 1.5;

// The four corners of a square from (x0, y0) to (x1, y1) at height z,
// counter-clockwise from above, with the whole texture on it; inside
// glBegin(GL_QUADS).
void sprite_corners(double x0, double y0, double x1, double y1, double z)
{
    glNormal3d(0, 0, 1);
    glTexCoord2d(0, 0);
    glVertex3d(x0, y0, z);
    glTexCoord2d(1, 0);
    glVertex3d(x1, y0, z);
    glTexCoord2d(1, 1);
    glVertex3d(x1, y1, z);
    glTexCoord2d(0, 1);
    glVertex3d(x0, y1, z);
}

unsigned int sprite_name(int slot)
{
    if (!sprite_texture_ready[slot])
        sprite_texture(slot);
    return sprite_texture_name[slot];
}

} // namespace

sprite_batch::sprite_batch()
{
    glEnable(GL_BLEND);
    // Clear texels leave the depth buffer alone: what is drawn after and below
    // (a card under a coin, a lower card) still shows through them.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}

sprite_batch::~sprite_batch()
{
    close();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
}

void sprite_batch::close()
{
    if (!open)
        return;
    glEnd();
    open = false;
}

void sprite_batch::square(unsigned int texture, double x0, double y0, double x1, double y1, double z)
{
    if (!open || texture != bound) {
        close();
        glBindTexture(GL_TEXTURE_2D, texture);
        bound = texture;
        glBegin(GL_QUADS);
        open = true;
    }
    sprite_corners(x0, y0, x1, y1, z);
}

void sprite_batch::small(int slot, double x, double y, double z)
{
    if (!sprite_texture_ready[slot])
        close(); // a texture cannot be made between glBegin and glEnd
    square(sprite_name(slot), x + SPRITE_LOW, y + SPRITE_LOW, x + SPRITE_HIGH, y + SPRITE_HIGH, z);
}

void sprite_batch::coin(int k, int count, double x, double y)
{
    small(COIN_SLOT, x, y, COIN_LOWEST + COIN_RISE * k / (count + 1));
}

void sprite_batch::card(int k, double x, double y, double z)
{
    if (k < 0 || k >= CARD_CELLS)
        return;
    if (!card_texture_ready[k]) {
        close();
        card_texture(k);
    }
    square(card_texture_name[k], x, y, x + CARD_WIDTH, y + CARD_HEIGHT, z);
}

void sprite_bind(int slot)
{
    glBindTexture(GL_TEXTURE_2D, sprite_name(slot));
}

void draw_drone_sprite(double x, double y)
{
    sprite_batch().small(DONUT_SLOT, x, y, DRONE_HEIGHT);
}

void draw_obstacle_sprite(double x, double y)
{
    sprite_batch().small(STONE_SLOT, x, y, OBSTACLE_HEIGHT);
}

void draw_coin_sprite(int k, int count, double x, double y)
{
    sprite_batch().coin(k, count, x, y);
}
