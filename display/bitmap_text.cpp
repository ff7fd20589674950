// Bitmap text (see bitmap_text.h). The toolkit's own character call works
// only once the toolkit has opened its window, so the glyphs are taken from
// the toolkit's font tables and drawn with glBitmap as the toolkit draws
// them: the window and the offscreen frame show the same pixels. Bytes above
// 127 are drawn as the font has them (or skipped where it has none), never
// read as signed.
#include "display/bitmap_text.h"

#include <GL/gl.h>

// The toolkit's font tables: a name, 256 glyphs of one height, each glyph its
// advance width followed by its rows of bits, and the origin within a glyph.
extern "C" {
struct toolkit_font {
    const char* name;
    int glyph_count;
    int height;
    const GLubyte** glyphs;
    float x_origin, y_origin;
};
extern toolkit_font fgFontHelvetica12, fgFontHelvetica18, fgFontFixed9x15;
}

namespace {

const toolkit_font& font_table(text_font font)
{
    switch (font) {
    case text_font::helvetica_18:
        return fgFontHelvetica18;
    case text_font::fixed_9_by_15:
        return fgFontFixed9x15;
    case text_font::helvetica_12:
        break;
    }
    return fgFontHelvetica12;
}

} // namespace

void bitmap_text(double x, double y, double z, text_font font, const char* text)
{
    const toolkit_font& f = font_table(font);
    glRasterPos3d(x, y, z);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const char* c = text; *c != '\0'; c++) {
        const unsigned char code = static_cast<unsigned char>(*c);
        if (code >= f.glyph_count || f.glyphs[code] == nullptr)
            continue;
        const GLubyte* glyph = f.glyphs[code];
        glBitmap(glyph[0], f.height, f.x_origin, f.y_origin, glyph[0], 0, glyph + 1);
    }
    glPopClientAttrib();
}
