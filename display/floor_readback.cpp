// Read-back of the floor texture (see floor_readback.h): exactly the texels
// that the floor square shows, whatever drew them.
#include "display/floor_readback.h"

#include "core/floor_image.h"
#include "display/window.h"

#include <GL/gl.h>
#include <array>
#include <chrono>
#include <cstdint>

namespace {

std::array<uint8_t, FLOOR_IMAGE_BYTES> texels;

} // namespace

void floor_readback(bool changed)
{
    if (!floor_readback_due(changed, std::chrono::steady_clock::now()))
        return;
    glBindTexture(GL_TEXTURE_2D, floor_texture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    floor_image_publish(texels.data());
}
