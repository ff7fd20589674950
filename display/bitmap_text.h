// Bitmap text at a point of the field, in one of the window toolkit's fonts,
// the first character starting at the point's raster position.
#pragma once

void bitmap_text(double x, double y, double z, void* font, const char* text);
