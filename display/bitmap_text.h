// Bitmap text at a point of the field, in one of the window toolkit's bitmap
// fonts, the first character starting at the point's raster position.
#pragma once

enum class text_font { helvetica_12, helvetica_18, fixed_9_by_15 };

void bitmap_text(double x, double y, double z, text_font font, const char* text);
