// Trails and labels in the floor pass (see trails.h). The floor pass draws in
// field units, one per pixel, everything coloured by emission with the
// ambient-and-diffuse colour at zero, so lighting leaves each vertex exactly
// its colour. Brush dabs are the exception: they are lit in their colour too,
// and come out brighter than lines of the same pen colour.
#include "display/trails.h"

#include "assets/sprites.h"
#include "display/bitmap_text.h"
#include "display/materials.h"
#include "display/sprite_drawing.h"
#include "sim/trails.h"

#include <GL/gl.h>

namespace {

constexpr double DAB_HEIGHT = 0.1;

rgba opaque(rgb c)
{
    return {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), 1};
}

void draw_piece(const floor_marks& marks, float pixels_per_unit)
{
    GLenum mode = GL_LINES;
    switch (marks.piece) {
    case piece_kind::none:
        return;
    case piece_kind::line:
        glLineWidth(static_cast<float>(marks.piece_size) * pixels_per_unit);
        break;
    case piece_kind::point:
        glPointSize(static_cast<float>(marks.piece_size) * pixels_per_unit);
        mode = GL_POINTS;
        break;
    case piece_kind::polygon:
        mode = GL_POLYGON;
        break;
    }
    // Unlit, each vertex in its colour: what lighting gives a vertex whose
    // emission is its colour and whose ambient and diffuse are zero.
    glDisable(GL_LIGHTING);
    glBegin(mode);
    for (int i = 0; i < marks.corner_count; i++) {
        const rgba c = opaque(marks.corners[i].color);
        glColor4f(c.r, c.g, c.b, c.a);
        glVertex3d(marks.corners[i].at.x, marks.corners[i].at.y, 0);
    }
    glEnd();
    glEnable(GL_LIGHTING);
}

// The dabs of the curve call being drawn.
mark_dabs stamped;

void draw_dabs(const floor_marks& marks)
{
    curve_stamp(marks, stamped);
    if (stamped.dab_total == 0)
        return;
    // The scene pass sets this function too, but only after the first
    // frame's floor pass.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    sprite_bind(BRUSH_SLOT);
    front_flat_color(opaque(marks.dab_color));
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBegin(GL_QUADS);
    // Lit facing up, whatever the scene drew last.
    glNormal3d(0, 0, 1);
    for (int i = 0; i < stamped.dab_total; i++) {
        const dab& d = stamped.dabs[static_cast<size_t>(i)];
        const double h = d.size / 2;
        glTexCoord2d(0, 0);
        glVertex3d(d.x - h, d.y - h, DAB_HEIGHT);
        glTexCoord2d(0, 1);
        glVertex3d(d.x - h, d.y + h, DAB_HEIGHT);
        glTexCoord2d(1, 1);
        glVertex3d(d.x + h, d.y + h, DAB_HEIGHT);
        glTexCoord2d(1, 0);
        glVertex3d(d.x + h, d.y - h, DAB_HEIGHT);
    }
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    front_ambient_and_diffuse(NO_COLOR);
}

void draw_label(const floor_marks& marks)
{
    if (!marks.has_label)
        return;
    front_emission(opaque(marks.label_color));
    bitmap_text(marks.label_at.x, marks.label_at.y, 0, text_font::helvetica_12, marks.label);
}

} // namespace

void draw_floor_marks(const floor_marks& marks, float pixels_per_unit)
{
    front_ambient_and_diffuse(NO_COLOR);
    draw_piece(marks, pixels_per_unit);
    draw_dabs(marks);
    draw_label(marks);
    front_emission(NO_COLOR);
}
