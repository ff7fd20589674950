// Bitmap text (see bitmap_text.h). In the window the toolkit draws each
// character itself. Offscreen its character call cannot be used (it needs the
// toolkit started, with a display), so the glyphs come from the toolkit's
// font tables (display/font_tables.h), once checked, and are drawn with
// glBitmap as the toolkit draws them: the same pixels as in the window.
// Bytes above 127 are drawn as the font has them (or skipped where it has
// none), never read as signed.
#include "display/bitmap_text.h"

#include "core/log.h"
#include "core/settings.h"
#include "display/font_tables.h"

#include <GL/glut.h>

namespace {

bool tables_as_known = false; // set by bitmap_text_offscreen_start

void* toolkit_font_handle(text_font font)
{
    void* const handles[] = {GLUT_BITMAP_HELVETICA_12, GLUT_BITMAP_HELVETICA_18, GLUT_BITMAP_9_BY_15};
    return handles[static_cast<size_t>(font)]; // in text_font's order
}

void table_text(const toolkit_font& f, const char* text)
{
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

} // namespace

void bitmap_text_offscreen_start()
{
    tables_as_known = true;
    for (text_font font : {text_font::helvetica_12, text_font::helvetica_18, text_font::fixed_9_by_15})
        tables_as_known = tables_as_known && font_table_as_known(toolkit_font_table(font), font);
    if (!tables_as_known)
        log_line("bitmap_text(): the window toolkit's font tables are not as known, no text is drawn offscreen\n");
}

void bitmap_text(double x, double y, double z, text_font font, const char* text)
{
    glRasterPos3d(x, y, z);
    if (!settings.headless) {
        for (const char* c = text; *c != '\0'; c++)
            glutBitmapCharacter(toolkit_font_handle(font), static_cast<unsigned char>(*c));
    } else if (tables_as_known) {
        table_text(toolkit_font_table(font), text);
    }
}
