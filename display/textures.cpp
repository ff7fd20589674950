// GL textures of the embedded pictures. The texel copies handed to GL are kept
// in static storage after the upload, one per card and per sprite, so making a
// texture allocates nothing; cutting and row order are the GL-free
// assets/card_sheet.cpp and assets/sprites.cpp.
#include "display/textures.h"

#include <GL/gl.h>

#include <cstdint>

fixed_table<int, CARD_CELLS> card_texture_ready{};
fixed_table<unsigned int, CARD_CELLS> card_texture_name{};
fixed_table<int, SPRITE_SLOTS> sprite_texture_ready{};
fixed_table<unsigned int, SPRITE_SLOTS> sprite_texture_name{};

namespace {

fixed_table<std::array<uint8_t, CARD_BYTES>, CARD_CELLS> card_texels;
fixed_table<std::array<uint8_t, SPRITE_BYTES>, SPRITE_SLOTS> sprite_texel_copies;

// A new nearest-filtered RGBA texture of the given texels, left unbound.
unsigned int upload_rgba(int width, int height, const uint8_t* texels)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

} // namespace

void card_texture(int k)
{
    if (k < 0 || k >= CARD_CELLS)
        return;
    card_cut(k, card_texels[k].data());
    card_texture_name[k] = upload_rgba(CARD_WIDTH, CARD_HEIGHT, card_texels[k].data());
    card_texture_ready[k] = 1;
}

void sprite_texture(int slot)
{
    if (slot < 0 || slot >= SPRITE_SLOTS)
        return;
    sprite_texels(slot, sprite_texel_copies[slot].data());
    sprite_texture_name[slot] = upload_rgba(SPRITE_SIZE, SPRITE_SIZE, sprite_texel_copies[slot].data());
    sprite_texture_ready[slot] = 1;
}
