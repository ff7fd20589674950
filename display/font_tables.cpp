// The toolkit's font tables and what is known of them (see font_tables.h).
// The known values were read from the tables of the toolkit these machines
// have and agree with its public width and height calls.
#include "display/font_tables.h"

#include <array>
#include <cstring>

extern "C" {
extern toolkit_font fgFontHelvetica12, fgFontHelvetica18, fgFontFixed9x15;
}

namespace {

constexpr int GLYPH_COUNT = 256;

struct known_glyph {
    unsigned char code;
    int width;
    int lit_bits; // bits set in all its rows
};

struct known_font {
    const char* name;
    int height;
    float x_origin, y_origin;
    std::array<known_glyph, 5> glyphs;
};

struct font_entry {
    const toolkit_font& table;
    known_font known;
};

// In text_font's order. Of each font: a digit, a wide and a middling capital,
// a narrow letter and a letter above 127.
const std::array<font_entry, 3> FONTS = {{
    {fgFontHelvetica12,
     {"-adobe-helvetica-medium-r-normal--12-120-75-75-p-67-iso8859-1", 16, 0, 4,
      {{{'0', 7, 20}, {'A', 9, 20}, {'W', 11, 26}, {'i', 3, 8}, {0xe9, 7, 20}}}}},
    {fgFontHelvetica18,
     {"-adobe-helvetica-medium-r-normal--18-180-75-75-p-98-iso8859-1", 23, 0, 5,
      {{{'0', 10, 56}, {'A', 12, 62}, {'W', 18, 92}, {'i', 4, 24}, {0xe9, 10, 52}}}}},
    {fgFontFixed9x15,
     {"-misc-fixed-medium-r-normal--15-140-75-75-C-90-iso8859-1", 16, 0, 4,
      {{{'0', 9, 22}, {'A', 9, 24}, {'W', 9, 26}, {'i', 9, 15}, {0xe9, 9, 26}}}}},
}};

const font_entry& entry(text_font font)
{
    return FONTS[static_cast<size_t>(font)];
}

int lit_bits(const GLubyte* rows, int bytes)
{
    int lit = 0;
    for (int i = 0; i < bytes; i++)
        lit += __builtin_popcount(rows[i]);
    return lit;
}

} // namespace

const toolkit_font& toolkit_font_table(text_font font)
{
    return entry(font).table;
}

bool font_table_as_known(const toolkit_font& table, text_font font)
{
    const known_font& k = entry(font).known;
    if (table.glyph_count != GLYPH_COUNT || table.height != k.height || table.x_origin != k.x_origin ||
        table.y_origin != k.y_origin || table.name == nullptr || table.glyphs == nullptr ||
        std::strcmp(table.name, k.name) != 0)
        return false;
    for (const known_glyph& g : k.glyphs) {
        const GLubyte* glyph = table.glyphs[g.code];
        if (glyph == nullptr || glyph[0] != g.width ||
            lit_bits(glyph + 1, k.height * ((g.width + 7) / 8)) != g.lit_bits)
            return false;
    }
    return true;
}
