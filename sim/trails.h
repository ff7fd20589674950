// Pen trails and stamped labels, decided without GL. Each frame the field
// step asks floor_marks_take what one turtle adds to the floor image; it
// counts the stroke, sets the drawn and pen-lifted bits, empties the label,
// and fills a fixed record of primitives (a line, a point or a polygon; a
// curve call whose brush dabs curve_stamp gives; a text) that
// display/trails.cpp draws as it is told. The curve style imitates a
// brush: quadratic pieces through the recorded path points, stamped as dabs
// whose width follows the pen width and tapers or hooks at the stroke's end.
#pragma once

#include <cstdint>

#include "core/fixed_table.h"
#include "core/world.h"

constexpr double CURVE_MIN_PIECE = 1.1;     // shorter pieces become one dab
// A curve step draws the piece two points behind the turtle, so it needs
// four counted points: the piece's ends and a neighbour on either side.
constexpr int CURVE_STEP_POINTS = 4;
constexpr int MAX_DAB_INTERVALS = 512;
constexpr double MIN_DAB_SIZE = 0.01;
constexpr int MAX_POLYGON_CORNERS = 6;      // the polygon style fills the last six points at most
// The most a frame stamps: a finish of three pieces of 513 dabs each
// (curve_first, then curve_finish3's two straight pieces).
constexpr int MAX_MARK_DABS = 3 * (MAX_DAB_INTERVALS + 1);

enum class piece_kind { none, line, point, polygon };

// The pieces of a curve stroke: a step while the pen is down, the finish once
// after it was lifted.
enum class curve_mode { step, finish };
enum class curve_call { none, first, middle, straight, finish3, finish4 };
constexpr int MAX_CURVE_POINTS = 4;         // the most points a curve call takes

struct mark_vertex {
    point at;
    rgb color;
};

// One brush dab: a square of side `size` centred on (x, y).
struct dab {
    double x, y, size;
};

// What one turtle adds to the floor image in one frame, as decided: the
// piece, the curve call with its points and widths (from which the dabs
// follow, curve_stamp), the label. What the marks do not use is zero, so that
// equal marks are equal byte for byte. The form in which marks wait for a
// later frame, go into the frame's scene and into a recording.
struct floor_marks {
    piece_kind piece;           // line, point and polygon styles
    double piece_size;          // line width or point size
    int32_t corner_count;
    fixed_table<mark_vertex, MAX_POLYGON_CORNERS> corners;
    curve_call curve;
    fixed_table<point, MAX_CURVE_POINTS> curve_points;
    fixed_table<double, MAX_CURVE_POINTS> curve_widths;
    rgb dab_color;              // a curve call draws in one colour
    bool has_label;
    point label_at;
    rgb label_color;
    char label[LABEL_SIZE];
};

// Who made floor marks: the turtle slot, and which of the turtles born in
// that slot (turtle.generation).
struct mark_owner {
    int32_t tid;
    uint32_t generation;

    bool operator==(const mark_owner&) const = default;
};

struct owned_marks {
    mark_owner owner;
    floor_marks marks;
};

// The brush dabs that a curve call stamps.
struct mark_dabs {
    int dab_total;
    fixed_table<dab, MAX_MARK_DABS> dabs;
};

// Turtle t's trail piece, curve piece or finish, and label for this frame,
// with the world changes they bring; false, with `out` blank, when it adds
// nothing to the floor. Dead turtles add nothing.
bool floor_marks_take(int t, floor_marks& out);

// Which curve function draws a stroke of n counted points in this mode.
curve_call curve_choice(curve_mode mode, int n);

// The points and widths that a curve call takes.
struct curve_arity {
    int points, widths;
};
curve_arity curve_call_arity(curve_call call);

// The dabs of the marks' curve call, from its points and widths (replacing
// any dabs `out` held); none for curve_call::none.
void curve_stamp(const floor_marks& marks, mark_dabs& out);

// Whether a piece of a curve stroke is its last: only the last tapers or
// hooks by its direction.
enum class piece_end { goes_on, ends_stroke };

// The end class 0..7 of a piece of length L, width w and direction a
// (degrees, as atan2 gives).
int end_style(double L, double w, double a, piece_end end);

// The width factor of end class c at parameter t in [0, 1].
double taper(int c, double t);

// The number of dab intervals along a piece of length L and width w, 1..512.
int dab_count(double L, double w);

// The curve functions, adding their dabs to out.
void curve_straight(mark_dabs& out, piece_end end, point P, double wP, point Q, double wQ);
void curve_first(mark_dabs& out, point A, double wA, point B, double wB, point C);
void curve_middle(mark_dabs& out, point P4, point P3, double w3, point P2, double w2, point P1);
void curve_last(mark_dabs& out, point A, double wA, point B, double wB, point C, double wC);
void curve_finish3(mark_dabs& out, point A, double wA, point B, double wB, point C, double wC);
void curve_finish4(mark_dabs& out, point P3, double w3, point P2, double w2, point P1, double w1,
                   point P0, double w0);

// One dab of width w at (x, y); widths below MIN_DAB_SIZE are raised to it.
void brush_dab(mark_dabs& out, double x, double y, double w);
