// The screen capture's file (see capture_file.h). The BMP is little-endian,
// rows bottom first, pixels blue, green, red; a row of 1536 bytes needs no
// padding.
#include "core/capture_file.h"

#include "core/log.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr std::size_t ROW_BYTES = std::size_t(CAPTURE_SIZE) * 3;
constexpr std::size_t LINE_SIZE = 4096;
constexpr char DESKTOP_KEY[] = "XDG_DESKTOP_DIR=";
constexpr char HOME_PREFIX[] = "$HOME";
constexpr char PART_SUFFIX[] = ".part";

void put16(uint8_t* at, uint16_t v)
{
    at[0] = static_cast<uint8_t>(v);
    at[1] = static_cast<uint8_t>(v >> 8);
}

// Low byte first, whatever the host's byte order: the file size 786486 (0x000C0036) is stored as
// 36 00 0C 00.
void put32(uint8_t* at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Joins a and b into out. snprintf returns the length the whole text needs, so a result equal to
// size is already cut by the terminator and counts as a failure; so does an empty result.
bool copy_fits(char* out, std::size_t size, const char* a, const char* b)
{
    const int n = std::snprintf(out, size, "%s%s", a, b);
    return n >= 0 && static_cast<std::size_t>(n) < size && out[0] != '\0';
}

// The value of the XDG_DESKTOP_DIR line of the user-dirs file: a quoted path,
// absolute or starting with $HOME.
bool desktop_from_user_dirs(char* out, std::size_t size, const char* home)
{
    char file_name[LINE_SIZE];
    if (!copy_fits(file_name, sizeof file_name, home, "/.config/user-dirs.dirs"))
        return false;
    std::FILE* f = std::fopen(file_name, "r");
    if (!f)
        return false;
    bool found = false;
    char line[LINE_SIZE];
    // Reading goes on past a line with the key whose value is unusable, and stops at the first
    // usable one.
    while (!found && std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, DESKTOP_KEY, sizeof DESKTOP_KEY - 1) != 0)
            continue;
        char* value = line + sizeof DESKTOP_KEY - 1;
        if (*value == '"')
            value++;
        // Cuts at the closing quote or the line end, so "$HOME/Bureau" with the home /home/u gives
        // /home/u/Bureau.
        value[std::strcspn(value, "\"\r\n")] = '\0';
        if (std::strncmp(value, HOME_PREFIX, sizeof HOME_PREFIX - 1) == 0)
            found = copy_fits(out, size, home, value + sizeof HOME_PREFIX - 1);
        else
            found = value[0] == '/' && copy_fits(out, size, value, "");
    }
    std::fclose(f);
    return found;
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool is_directory(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// A capture asked for without a folder to take it (SIGUSR1 may come in floods).
log_limit no_folder;

} // namespace

bool desktop_folder(char* out, std::size_t size)
{
    const char* desktop = std::getenv("XDG_DESKTOP_DIR");
    // A variable that is set decides alone: when its path does not fit, the result is false and
    // HOME is not tried.
    if (desktop && desktop[0] != '\0')
        return copy_fits(out, size, desktop, "");
    const char* home = std::getenv("HOME");
    if (!home || home[0] == '\0')
        return false;
    // The second choice serves when the user-dirs file is missing, cannot be read or has no usable
    // line.
    return desktop_from_user_dirs(out, size, home) || copy_fits(out, size, home, "/Desktop");
}

bool capture_file_name(char* out, std::size_t size, const char* folder, uint32_t tick)
{
    // The cast makes ticks from 2147483648 up negative: 4294967295 is named -1.
    const int n = std::snprintf(out, size, "%s/quorvane-capture-%ld.bmp", folder,
                                static_cast<long>(static_cast<int32_t>(tick)));
    return n >= 0 && static_cast<std::size_t>(n) < size;
}

void bmp_header(uint8_t* out)
{
    // The fields not set below stay zero, among them the reserved words and the compression, where
    // zero means uncompressed.
    std::memset(out, 0, BMP_HEADER_BYTES);
    out[0] = 'B';
    out[1] = 'M';
    put32(out + 2, static_cast<uint32_t>(CAPTURE_FILE_BYTES));
    put32(out + 10, static_cast<uint32_t>(BMP_HEADER_BYTES));
    put32(out + 14, 40);            // info header size
    put32(out + 18, CAPTURE_SIZE);  // width
    put32(out + 22, CAPTURE_SIZE);  // height, positive: bottom row first
    put16(out + 26, 1);             // planes
    put16(out + 28, 24);            // bits per pixel
}

int write_bmp(const char* path, const uint8_t* rgb_pixels)
{
    // Written under a temporary name beside it and renamed when complete, so
    // the name never holds a part of a picture (a full disk, a crash).
    char part[CAPTURE_PATH_SIZE];
    // Room for the suffix is checked before anything is opened, so a path too long for it leaves
    // no file behind.
    const int n = std::snprintf(part, sizeof part, "%s%s", path, PART_SUFFIX);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof part)
        return -1;
    std::FILE* f = std::fopen(part, "wb");
    if (!f)
        return -1;
    std::array<uint8_t, BMP_HEADER_BYTES> header;
    bmp_header(header.data());
    bool ok = std::fwrite(header.data(), 1, header.size(), f) == header.size();
    std::array<uint8_t, ROW_BYTES> row;
    // The rows are already bottom first, as the BMP wants them, so they are written in the order
    // given; the first failed write ends the loop.
    for (std::size_t y = 0; ok && y < CAPTURE_SIZE; y++) {
        const uint8_t* from = rgb_pixels + y * ROW_BYTES;
        // Swaps red and blue and leaves green in place: 10, 20, 30 becomes 30, 20, 10.
        for (std::size_t i = 0; i < ROW_BYTES; i += 3) {
            row[i] = from[i + 2];
            row[i + 1] = from[i + 1];
            row[i + 2] = from[i];
        }
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    // fclose stands first so that the file is closed even after a failed write. Its result counts
    // too, since buffered bytes may reach the disk only here and fail.
    ok = std::fclose(f) == 0 && ok;
    // The rename replaces an older file of that name in one step, and runs only when every byte
    // was written.
    ok = ok && std::rename(part, path) == 0;
    if (!ok)
        std::remove(part);
    return ok ? 0 : -1;
}

int capture_to_desktop(uint32_t tick, const uint8_t* rgb_pixels)
{
    char folder[CAPTURE_PATH_SIZE];
    char path[CAPTURE_PATH_SIZE];
    if (!desktop_folder(folder, sizeof folder)) {
        log_limited(no_folder, "screen_capture(): no desktop folder (neither XDG_DESKTOP_DIR nor HOME is set), "
                               "nothing written\n");
        return -1;
    }
    // Checked before the pixels are written, so that a missing folder gets a message saying how to
    // mend it. Both folder messages share one limit, as requests may repeat quickly.
    if (!is_directory(folder)) {
        log_limited(no_folder, "screen_capture(): no folder %s, the desktop folder, so nothing written; "
                               "make it, or set XDG_DESKTOP_DIR to a folder\n", folder);
        return -1;
    }
    if (!capture_file_name(path, sizeof path, folder, tick))
        return -1;
    if (write_bmp(path, rgb_pixels) != 0) {
        log_line("screen_capture(): cannot write %s\n", path);
        return -1;
    }
    return 0;
}
