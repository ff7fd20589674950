// The window toolkit's bitmap fonts that the display writes in: named apart
// from the text drawing, since the toolkit's tables (display/font_tables.h)
// are known by the same names.
#pragma once

enum class text_font { helvetica_12, helvetica_18, fixed_9_by_15 };
