// Card faces as PNG files (see card_faces.h), encoded on first request under
// a lock of their own and shared by every response after that.
#include "web/card_faces.h"

#include "assets/card_sheet.h"
#include "core/fixed_table.h"
#include "web/png_encode.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex faces_lock;
fixed_table<std::shared_ptr<const std::string>, CARD_CELLS> faces; // under faces_lock

} // namespace

std::optional<document> card_face_document(long n)
{
    if (n < 1 || n > CARD_CELLS)
        return std::nullopt;
    const int cell = static_cast<int>(n - 1);
    std::lock_guard<std::mutex> held(faces_lock);
    if (!faces[cell]) {
        std::vector<uint8_t> pixels(CARD_BYTES);
        card_cut(cell, pixels.data());
        std::string png = png_encode(pixels.data(), CARD_WIDTH, CARD_HEIGHT, 4, true);
        if (png.empty())
            return std::nullopt;
        faces[cell] = std::make_shared<const std::string>(std::move(png));
    }
    return shared_document(doc_kind::png, faces[cell], std::string());
}
