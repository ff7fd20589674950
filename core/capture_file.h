// The screen capture's file, without GL: which folder it goes to (the user's
// desktop), its name from the tick, and its bytes, an uncompressed 24-bit BMP
// of the 512 by 512 window. display/screen_capture.cpp reads the pixels back
// from GL and hands them here.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int CAPTURE_SIZE = 512;
constexpr std::size_t CAPTURE_PIXEL_BYTES = std::size_t(CAPTURE_SIZE) * CAPTURE_SIZE * 3;
constexpr std::size_t BMP_HEADER_BYTES = 54;
constexpr std::size_t CAPTURE_FILE_BYTES = BMP_HEADER_BYTES + CAPTURE_PIXEL_BYTES;
constexpr std::size_t CAPTURE_PATH_SIZE = 4096;

// The desktop folder: $XDG_DESKTOP_DIR, else the XDG_DESKTOP_DIR line of
// ~/.config/user-dirs.dirs, else $HOME/Desktop. False when none can be named
// or the path does not fit in size bytes.
bool desktop_folder(char* out, std::size_t size);

// "<folder>/quorvane-capture-<tick>.bmp", the tick as a signed 32-bit number.
// False when the name does not fit in size bytes.
bool capture_file_name(char* out, std::size_t size, const char* folder, uint32_t tick);

// The 14-byte file header and the 40-byte info header of the capture.
void bmp_header(uint8_t* out);

// Writes the BMP file at path from CAPTURE_PIXEL_BYTES of red, green, blue
// pixels, bottom row first (the order GL reads them back), through
// "<path>.part" renamed when complete. 0, or -1 when the file cannot be
// created or written; then the part is removed, and a file that had the
// name before keeps it, unchanged.
int write_bmp(const char* path, const uint8_t* rgb_pixels);

// Writes the capture of these pixels to the desktop folder, named after the
// tick. 0 when written; -1 (nothing written, and one line on standard error
// names the folder or the file) when there is no desktop folder or it is not
// a directory, or the file cannot be written.
int capture_to_desktop(uint32_t tick, const uint8_t* rgb_pixels);
