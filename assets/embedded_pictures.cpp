// Pulls the picture files of assets/data/ into read-only data with the
// assembler's .incbin, so the build neither converts them into huge C++
// literals nor runs the drawing scripts. PICTURE_DATA_DIR comes from the build
// (CMakeLists.txt), which also rebuilds this file when a picture changes.
#include "assets/embedded_pictures.h"

#ifndef PICTURE_DATA_DIR
#error "PICTURE_DATA_DIR must name the directory of the picture files"
#endif

// A picture file of the wrong size stops the build here rather than misdrawing
// later. GNU as can measure an .incbin in .if; clang's integrated assembler
// cannot, so the clang builds (fuzzing, sanitizers) rely on the GCC build.
#ifdef __clang__
#define SIZE_CHECK ""
#else
#define SIZE_CHECK                                        \
    ".if \\size\n"                                        \
    ".if (. - \\name) - \\size\n"                         \
    ".error \"picture file \\file has the wrong size\"\n" \
    ".endif\n"                                            \
    ".endif\n"
#endif

// picture NAME, FILE, SIZE: a global object NAME holding FILE, which must be
// SIZE bytes long unless SIZE is 0.
asm(R"(
    .pushsection .rodata
    .macro picture name, file, size
    .balign 16
    .globl \name
    .type \name, @object
\name:
    .incbin ")" PICTURE_DATA_DIR R"(/\file"
    .size \name, . - \name
)" SIZE_CHECK R"(
    .endm

    picture card_sheet_stream, card_sheet.rle, 0
    .globl card_sheet_stream_end
card_sheet_stream_end:
    picture donut_image, donut.rgba, 4096
    picture stone_image, stone.rgba, 4096
    picture coin_image, coin.rgba, 4096
    picture brush_image, brush.rgba, 4096
    picture battle_floor_image, battle_floor.rgb, 120000
    .purgem picture
    .popsection
)");
