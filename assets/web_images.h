// The eight PNG images of the web viewer (turtle from five sides, two glows,
// the granite tile), drawn by assets/draw_web_images.py and embedded at build
// time; web/viewer_page.cpp serves them under /img/0 to /img/7.
#pragma once

#include <string_view>

// The bytes of image k (0..7); an empty view for any other k.
std::string_view web_image_file(int k);
