// The window toolkit's bitmap font tables, read directly for the offscreen
// frame, where the toolkit's own character call cannot be used (it needs the
// toolkit started, and that needs an X display). The tables are not part of
// the toolkit's interface, so before they are used they are checked against
// what is known of each font: a toolkit that changed them is noticed, and its
// tables are not read further.
#pragma once

#include "display/text_font.h"

#include <GL/gl.h>

// The layout of one table: a name, 256 glyphs of one height, each glyph its
// advance width followed by its rows of bits (each row whole bytes), and the
// origin within a glyph.
struct toolkit_font {
    const char* name;
    int glyph_count;
    int height;
    const GLubyte** glyphs;
    float x_origin, y_origin;
};

// The toolkit's table for a font, unchecked.
const toolkit_font& toolkit_font_table(text_font font);

// Whether `table` is what the toolkit's table for `font` is known to be: its
// glyph count, height, origin and name, and the width and lit bits of a few
// glyphs. Reads no glyph before the numbers ahead of it matched.
bool font_table_as_known(const toolkit_font& table, text_font font);
