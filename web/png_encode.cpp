// PNG writing through libpng's simplified interface, which reports failure by
// its result (no long jumps through our frames) and reads bottom-up rows
// itself, given a negative row stride.
#include "web/png_encode.h"

#include <png.h>

std::string png_encode(const uint8_t* pixels, int width, int height, int channels, bool bottom_first)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    image.flags = PNG_IMAGE_FLAG_FAST;
    const png_int_32 stride = width * channels;
    std::string file(PNG_IMAGE_PNG_SIZE_MAX(image), '\0');
    png_alloc_size_t size = file.size();
    if (!png_image_write_to_memory(&image, file.data(), &size, 0, pixels, bottom_first ? -stride : stride,
                                   nullptr))
        return std::string();
    file.resize(size);
    return file;
}
