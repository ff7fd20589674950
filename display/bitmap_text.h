// Bitmap text at a point of the field, in one of the window toolkit's bitmap
// fonts, the first character starting at the point's raster position.
#pragma once

#include "display/text_font.h"

// Before the first offscreen frame: checks the toolkit's font tables that
// offscreen text is drawn from; when they are not as known, one line says so
// and no text is drawn offscreen.
void bitmap_text_offscreen_start();

void bitmap_text(double x, double y, double z, text_font font, const char* text);
