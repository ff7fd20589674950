// The toolkit's font tables that offscreen text is drawn from: the installed
// toolkit's are as known (this fails when an update changed them), and a table
// that differs in any one checked respect is refused.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "display/font_tables.h"
#include "sim/floor_tiles.h"

namespace {

constexpr text_font FONTS[] = {text_font::helvetica_12, text_font::helvetica_18, text_font::fixed_9_by_15};

// A copy of a font's table whose glyph pointers can be changed.
struct table_copy {
    toolkit_font table;
    std::array<const GLubyte*, 256> glyphs;
    std::vector<GLubyte> changed_glyph; // a glyph made here, if any

    explicit table_copy(text_font font) : table(toolkit_font_table(font))
    {
        for (size_t c = 0; c < glyphs.size(); c++)
            glyphs[c] = table.glyphs[c];
        table.glyphs = glyphs.data();
    }

    // Replaces the glyph of `code` by a copy of it, changed by `change`.
    void change_glyph(unsigned char code, const std::function<void(std::vector<GLubyte>&)>& change)
    {
        const GLubyte* g = glyphs[code];
        changed_glyph.assign(g, g + 1 + table.height * ((g[0] + 7) / 8));
        change(changed_glyph);
        glyphs[code] = changed_glyph.data();
    }
};

} // namespace

TEST(font_tables, the_toolkits_tables_are_as_known)
{
    for (text_font font : FONTS)
        EXPECT_TRUE(font_table_as_known(toolkit_font_table(font), font)) << static_cast<int>(font);
}

TEST(font_tables, a_table_that_differs_is_refused)
{
    struct difference {
        const char* what;
        std::function<void(table_copy&)> make;
    };
    const difference differences[] = {
        {"glyph count", [](table_copy& t) { t.table.glyph_count = 255; }},
        {"height", [](table_copy& t) { t.table.height++; }},
        {"origin", [](table_copy& t) { t.table.y_origin += 1; }},
        {"name", [](table_copy& t) { t.table.name = "-misc-fixed-bold-r-normal--13-120-75-75-C-70-iso8859-1"; }},
        {"no glyphs", [](table_copy& t) { t.table.glyphs = nullptr; }},
        {"a glyph missing", [](table_copy& t) { t.glyphs['A'] = nullptr; }},
        {"a glyph's width", [](table_copy& t) { t.change_glyph('W', [](std::vector<GLubyte>& g) { g[0]++; }); }},
        {"a glyph's bits", [](table_copy& t) { t.change_glyph(0xe9, [](std::vector<GLubyte>& g) { g[3] ^= 0x80; }); }},
    };
    for (text_font font : FONTS)
        for (const difference& d : differences) {
            table_copy copy(font);
            ASSERT_TRUE(font_table_as_known(copy.table, font));
            d.make(copy);
            EXPECT_FALSE(font_table_as_known(copy.table, font)) << d.what << " of font " << static_cast<int>(font);
        }
}

// An erase repaints the box that a label's text can reach (sim/floor_tiles.h):
// its font must stay within it.
TEST(font_tables, labels_glyphs_stay_within_the_box_that_an_erase_repaints)
{
    const toolkit_font& f = toolkit_font_table(text_font::helvetica_12);
    EXPECT_LE(f.x_origin, 0.0f); // a glyph starts at the raster position, none before it
    EXPECT_LE(f.y_origin, static_cast<float>(LABEL_BELOW_BASELINE));
    EXPECT_LE(static_cast<float>(f.height) - f.y_origin, static_cast<float>(LABEL_ABOVE_BASELINE));
    for (int c = 0; c < f.glyph_count; c++) {
        if (f.glyphs[c] != nullptr) {
            EXPECT_LE(f.glyphs[c][0], LABEL_GLYPH_WIDTH_MOST) << c;
        }
    }
}
