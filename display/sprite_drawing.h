// Flat textured sprites lying on the field, facing up: drones, obstacles,
// coins and cards. Each texture is created the first time it is drawn; the
// texels are shown unlit (replace mode) and blended by their alpha, so
// transparent corners and holes let the floor show through. Also the binding
// of a sprite texture for the other drawings that use one (walls, the help
// screen, brush dabs).
#pragma once

// Binds sprite slot's texture on GL_TEXTURE_2D, creating it on first use.
void sprite_bind(int slot);

void draw_drone_sprite(double x, double y);
void draw_obstacle_sprite(double x, double y);
// A coin of rank k among `count`: the higher the rank, the higher it lies
// (1 to 2.5).
void draw_coin_sprite(int k, int count, double x, double y);

// Sprites drawn one after another with the sprite state set up once, and
// those of one picture in one run of quads: the pixels are those of drawing
// each on its own, in the same order, at a fraction of the cost when the
// field holds hundreds of coins.
class sprite_batch {
public:
    sprite_batch();
    ~sprite_batch();
    sprite_batch(const sprite_batch&) = delete;
    sprite_batch& operator=(const sprite_batch&) = delete;

    // A 19-unit sprite of `slot` about the point (x, y), at height z.
    void small(int slot, double x, double y, double z);
    // A coin of rank k among `count` (see draw_coin_sprite).
    void coin(int k, int count, double x, double y);
    // Card slot k (0..52) with its lower-left corner at (x, y), at height z.
    void card(int k, double x, double y, double z);

private:
    void square(unsigned int texture, double x0, double y0, double x1, double y1, double z);
    void close();

    unsigned int bound = 0;
    bool open = false;
};
