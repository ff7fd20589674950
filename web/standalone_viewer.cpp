// The viewer that needs no server, as a folder (see standalone_viewer.h).
#include "web/standalone_viewer.h"

#include "web/card_faces.h"
#include "web/script_server.h"
#include "web/viewer_page.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr int WEB_IMAGES = 8;  // img/0 .. img/7
constexpr int CARDS = 53;      // card/1 .. card/53

bool make_folder(const std::string& dir, std::string& error)
{
    if (mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST)
        return true;
    error = "cannot make " + dir + ": " + std::strerror(errno);
    return false;
}

bool write_file(const std::string& path, std::string_view bytes, std::string& error)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const bool whole = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !whole) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

} // namespace

bool write_standalone_viewer(const std::string& dir, std::string& error)
{
    if (!make_folder(dir, error) || !make_folder(dir + "/img", error) || !make_folder(dir + "/card", error))
        return false;
    const struct {
        const char* name;
        std::string_view bytes;
    } files[] = {
        {"index.html", standalone_viewer_file(0)},
        {"recording.min.js", standalone_viewer_file(1)},
        {"quorvane.js", viewer_script_file(0)},
        {"three.min.js", viewer_script_file(1)},
    };
    for (const auto& f : files)
        if (!write_file(dir + "/" + f.name, f.bytes, error))
            return false;
    for (int k = 0; k < WEB_IMAGES; k++)
        if (!write_file(dir + "/img/" + std::to_string(k) + ".png", image_document(k).data(), error))
            return false;
    for (int n = 1; n <= CARDS; n++) {
        const std::optional<document> face = card_face_document(n);
        if (!face || !write_file(dir + "/card/" + std::to_string(n) + ".png", face->data(), error))
            return false;
    }
    return true;
}
