// Pen trails and stamped labels, decided without GL (see trails.h). Point k of
// the path was reached with the colour and width of entries k + 1: entry 0 is
// the live pen setting, not the one recorded with the current position.
#include "sim/trails.h"

#include <cmath>
#include <cstring>

#include "sim/points.h"

namespace {

constexpr double DAB_SPACING_DIVISOR = 20.0;  // dab spacing (|w| + 0.01) / 20
constexpr double FIRST_TURN_LIMIT = 0.3;      // cosine limits: first and last pieces
constexpr double MIDDLE_TURN_LIMIT = 0.1;     // middle pieces
constexpr double END_TURN_LIMIT = 0.5;        // the stroke's end
constexpr double STRAIGHT_LIMIT = 0.99;       // nearly straight
constexpr double CONTROL_FRACTION = 0.25;
constexpr double LONG_PIECE_RATIO = 4.0;      // class 1 needs L / w above this
constexpr int HOOK_CLASS = 6;
constexpr double RAD_TO_DEG = 180.0 / PI;
constexpr double THINNEST_PEN = 1.0;          // pixels: GL's narrowest line and point

double direction(point a) { return std::atan2(a.y, a.x) * RAD_TO_DEG; }

// The cosine of the angle between u and v. False when either has no length:
// the division would be zero by zero, so the turn is taken as undefined.
bool cosine(point u, point v, double& c)
{
    const double lengths = length(u) * length(v);
    if (!(lengths > 0))
        return false;
    c = dot(u, v) / lengths;
    return std::isfinite(c);
}

// The cosine of the turn at B on the way from A through B to C; an undefined
// turn is reported below every limit, so the callers draw straight pieces.
double turn_cosine(point A, point B, point C)
{
    double c = 0;
    return cosine(minus(B, A), minus(C, B), c) ? c : -1.0;
}

// Dabs along the quadratic from S to E with control point K and control width
// wK, n intervals; end class c tapers the width and class 6 hooks north.
void stamp_curve(mark_dabs& out, point S, point K, point E, double wS, double wK, double wE,
                 int n, int c)
{
    for (double t = 0; t <= 1; t += 1.0 / n) {
        const double s = 1 - t;
        const double W = s * s * wS + 2 * t * s * wK + t * t * wE;
        point at = plus(plus(times(S, s * s), times(K, 2 * t * s)), times(E, t * t));
        if (c == HOOK_CLASS && t >= 0.5)
            at.y += 2 * (t - 0.5) * W;
        brush_dab(out, at.x, at.y, taper(c, t) * W);
    }
}

// The line width or point size of pen width w. GL refuses a width of 0 or less
// (or not a number) and keeps drawing in the width it had, which another
// turtle may have set: such a pen draws the thinnest, as a curve does.
double pen_size(double w)
{
    return w > 0 ? w : THINNEST_PEN;
}

void draw_trail_piece(const turtle& tu, floor_marks& out)
{
    if (tu.has(flag::line_polygon)) {
        int n = tu.stroke_len;
        if (n <= 1)
            return;
        if (n > MAX_POLYGON_CORNERS - 1)
            n = MAX_POLYGON_CORNERS - 1;
        out.piece = piece_kind::polygon;
        out.corner_count = n + 1;
        for (int i = 0; i <= n; i++)
            out.corners[i] = {tu.path[n - i], tu.path_color[n - i + 1]};
    } else if (tu.has(flag::line_points)) {
        out.piece = piece_kind::point;
        out.piece_size = pen_size(tu.path_width[1]);
        out.corner_count = 1;
        out.corners[0] = {tu.path[0], tu.path_color[1]};
    } else {
        out.piece = piece_kind::line;
        out.piece_size = pen_size(tu.path_width[1]);
        out.corner_count = 2;
        out.corners[0] = {tu.path[1], tu.path_color[2]};
        out.corners[1] = {tu.path[0], tu.path_color[1]};
    }
}

void draw_curve_piece(const turtle& tu, curve_mode mode, floor_marks& out)
{
    const auto& P = tu.path;
    // w(k) and C(k) belong to path point k.
    auto w = [&tu](int k) { return tu.path_width[k + 1]; };
    auto C = [&tu](int k) { return tu.path_color[k + 1]; };
    out.curve = curve_choice(mode, tu.stroke_len);
    switch (out.curve) {
    case curve_call::first:
        out.dab_color = C(3);
        out.curve_points = {P[3], P[2], P[1]};
        out.curve_widths = {w(3), w(2)};
        break;
    case curve_call::middle:
        out.dab_color = C(3);
        out.curve_points = {P[4], P[3], P[2], P[1]};
        out.curve_widths = {w(3), w(2)};
        break;
    case curve_call::straight:
        out.dab_color = C(1);
        out.curve_points = {P[1], P[0]};
        out.curve_widths = {w(1), w(0)};
        break;
    case curve_call::finish3:
        out.dab_color = C(2);
        out.curve_points = {P[2], P[1], P[0]};
        out.curve_widths = {w(2), w(1), w(0)};
        break;
    case curve_call::finish4:
        out.dab_color = C(3);
        out.curve_points = {P[3], P[2], P[1], P[0]};
        out.curve_widths = {w(3), w(2), w(1), w(0)};
        break;
    case curve_call::none:
        break;
    }
}

} // namespace

bool floor_marks_take(int t, floor_marks& out)
{
    std::memset(&out, 0, sizeof out);
    turtle& tu = turtles[t];
    if (!tu.has(flag::alive))
        return false;
    bool drew = false;
    const bool fresh_point = tu.has(flag::pen_down) && !tu.has(flag::drawn);
    if (tu.has(flag::line_curve)) {
        if (fresh_point) {
            tu.stroke_len++;
            if (tu.stroke_len >= CURVE_STEP_POINTS) {
                draw_curve_piece(tu, curve_mode::step, out);
                drew = true;
            }
            tu.flags |= flag::drawn;
        } else if (tu.has(flag::pen_lifted)) {
            draw_curve_piece(tu, curve_mode::finish, out);
            tu.flags &= ~flag::pen_lifted;
            tu.flags |= flag::drawn;
            drew = true;
        }
    } else if (fresh_point) {
        tu.stroke_len++;
        draw_trail_piece(tu, out);
        drew = true;
        tu.flags |= flag::drawn;
    } else {
        // Only a curve has an end to finish. Left set, the lift would finish a
        // curve through old points the moment the style turned to curves.
        tu.flags &= ~flag::pen_lifted;
    }
    if (tu.label[0] != '\0') {
        out.has_label = true;
        out.label_at = tu.path[0];
        out.label_color = tu.color();
        std::memcpy(out.label, tu.label, strnlen(tu.label, sizeof out.label - 1));
        tu.label[0] = '\0';
        drew = true;
    }
    return drew;
}

curve_arity curve_call_arity(curve_call call)
{
    switch (call) {
    case curve_call::first:
        return {3, 2};
    case curve_call::middle:
        return {4, 2};
    case curve_call::straight:
        return {2, 2};
    case curve_call::finish3:
        return {3, 3};
    case curve_call::finish4:
        return {4, 4};
    case curve_call::none:
        break;
    }
    return {0, 0};
}

void curve_stamp(const floor_marks& marks, mark_dabs& out)
{
    const auto& P = marks.curve_points;
    const auto& w = marks.curve_widths;
    out.dab_total = 0;
    switch (marks.curve) {
    case curve_call::first:
        curve_first(out, P[0], w[0], P[1], w[1], P[2]);
        break;
    case curve_call::middle:
        curve_middle(out, P[0], P[1], w[0], P[2], w[1], P[3]);
        break;
    case curve_call::straight:
        curve_straight(out, piece_end::ends_stroke, P[0], w[0], P[1], w[1]);
        break;
    case curve_call::finish3:
        curve_finish3(out, P[0], w[0], P[1], w[1], P[2], w[2]);
        break;
    case curve_call::finish4:
        curve_finish4(out, P[0], w[0], P[1], w[1], P[2], w[2], P[3], w[3]);
        break;
    case curve_call::none:
        break;
    }
}

curve_call curve_choice(curve_mode mode, int n)
{
    if (mode == curve_mode::step) {
        if (n < CURVE_STEP_POINTS)
            return curve_call::none;
        return n == CURVE_STEP_POINTS ? curve_call::first : curve_call::middle;
    }
    if (n <= 2)
        return curve_call::straight;
    return n == 3 ? curve_call::finish3 : curve_call::finish4;
}

int end_style(double L, double w, double a, piece_end end)
{
    if (end == piece_end::goes_on)
        return (L / w > LONG_PIECE_RATIO && 0 <= a && a < 30) ? 1 : 0;
    if (0 <= a && a < 30)
        return 7;
    if (30 <= a && a < 90)
        return 2;
    if (a >= 90)
        return 3;
    if (-80 < a && a < 0)
        return 4;
    if (a <= -80)
        return 5;
    return 0;
}

double taper(int c, double t)
{
    switch (c) {
    case 1:
        return 1 - 0.7 * (0.2 + t) * (1 - t);
    case 2:
    case 3:
        return 1 - std::sqrt(t);
    case 4:
    case 7:
        return 1 - t;
    case 5:
        return 1 - std::pow(t, 1.5);
    case 6:
        return t < 0.5 ? std::exp(1.7 * t) : 1.6 * std::exp(0.85) * (1 - std::pow(t, 1.3));
    default:
        return 1;
    }
}

int dab_count(double L, double w)
{
    const double intervals = L / ((std::fabs(w) + 0.01) / DAB_SPACING_DIVISOR);
    // Also catches a length or width that is not a number.
    if (!(intervals < MAX_DAB_INTERVALS))
        return MAX_DAB_INTERVALS;
    return static_cast<int>(std::trunc(intervals)) + 1;
}

void curve_straight(mark_dabs& out, piece_end end, point P, double wP, point Q, double wQ)
{
    const point d = minus(Q, P);
    const double L = length(d);
    if (L < CURVE_MIN_PIECE) {
        brush_dab(out, P.x, P.y, wP);
        return;
    }
    const int c = end_style(L, wP, direction(d), end);
    stamp_curve(out, P, middle(P, Q), Q, wP, (wP + wQ) / 2, wQ, dab_count(L, wP), c);
}

void curve_first(mark_dabs& out, point A, double wA, point B, double wB, point C)
{
    const double turn = turn_cosine(A, B, C);
    if (turn < FIRST_TURN_LIMIT) {
        curve_straight(out, piece_end::goes_on, A, wA, B, wB);
        return;
    }
    const double ab = length(minus(B, A));
    const point K = turn > STRAIGHT_LIMIT
                        ? middle(A, B)
                        : minus(B, times(minus(C, B), CONTROL_FRACTION * ab / length(minus(C, B))));
    stamp_curve(out, A, K, B, wA, (wA + wB) / 2, wB, dab_count(ab, wA), 0);
}

void curve_middle(mark_dabs& out, point P4, point P3, double w3, point P2, double w2, point P1)
{
    if (turn_cosine(P4, P3, P2) < MIDDLE_TURN_LIMIT) {
        curve_first(out, P3, w3, P2, w2, P1);
        return;
    }
    if (turn_cosine(P3, P2, P1) < MIDDLE_TURN_LIMIT) {
        curve_straight(out, piece_end::goes_on, P3, w3, P2, w2);
        return;
    }
    // Both turns are defined, so P3 - P4 and P1 - P2 have lengths.
    double ends = 0;
    cosine(minus(P3, P4), minus(P1, P2), ends);
    point K = middle(P3, P2);
    if (ends <= STRAIGHT_LIMIT) {
        // Where the tangents at P3 (along P2 - P4) and at P2 (along P1 - P3)
        // meet; parallel tangents never meet, and the middle serves.
        const double k = cross(minus(P1, P3), minus(P2, P3)) / cross(minus(P1, P3), minus(P2, P4));
        if (std::isfinite(k))
            K = plus(P3, times(minus(P2, P4), k));
    }
    stamp_curve(out, P3, K, P2, w3, (w3 + w2) / 2, w2, dab_count(length(minus(P2, P3)), w3), 0);
}

void curve_last(mark_dabs& out, point A, double wA, point B, double wB, point C, double wC)
{
    const double turn = turn_cosine(A, B, C);
    if (turn < FIRST_TURN_LIMIT) {
        curve_straight(out, piece_end::goes_on, B, wB, C, wC);
        return;
    }
    const double bc = length(minus(C, B));
    // Nearly straight: K is the middle of the incoming piece A to B, not of
    // B to C, on purpose: the last piece then starts back over the incoming
    // one before it runs on to C.
    const point K = turn > STRAIGHT_LIMIT
                        ? middle(A, B)
                        : plus(B, times(minus(B, A), CONTROL_FRACTION * bc / length(minus(B, A))));
    stamp_curve(out, B, K, C, wB, (wA + wB) / 2, wC, dab_count(bc, wB), 0);
}

void curve_finish3(mark_dabs& out, point A, double wA, point B, double wB, point C, double wC)
{
    const double ab = length(minus(B, A));
    const double bc = length(minus(C, B));
    if (bc < CURVE_MIN_PIECE) {
        curve_straight(out, piece_end::goes_on, A, wA, B, wB);
        brush_dab(out, C.x, C.y, wC);
        return;
    }
    if (ab < CURVE_MIN_PIECE) {
        brush_dab(out, A.x, A.y, wA);
        curve_straight(out, piece_end::ends_stroke, B, wB, C, wC);
        return;
    }
    if (turn_cosine(A, B, C) >= END_TURN_LIMIT) {
        int c = end_style(bc, wB, direction(minus(C, B)), piece_end::ends_stroke);
        if (c != 1 && c != 2 && c != 3) {
            if (c == 4)
                c = HOOK_CLASS;
            stamp_curve(out, A, B, C, wA, wB, wC, dab_count(ab + bc, wA), c);
            return;
        }
    }
    curve_straight(out, piece_end::goes_on, A, wA, B, wB);
    curve_straight(out, piece_end::ends_stroke, B, wB, C, wC);
}

void curve_finish4(mark_dabs& out, point P3, double w3, point P2, double w2, point P1, double w1,
                   point P0, double w0)
{
    curve_first(out, P3, w3, P2, w2, P1);
    if (length(minus(P0, P1)) < CURVE_MIN_PIECE) {
        curve_last(out, P3, w3, P2, w2, P1, w1);
        brush_dab(out, P0.x, P0.y, w0);
        return;
    }
    if (length(minus(P1, P2)) < CURVE_MIN_PIECE) {
        brush_dab(out, P2.x, P2.y, w2);
        curve_straight(out, piece_end::ends_stroke, P1, w1, P0, w0);
        return;
    }
    if (turn_cosine(P2, P1, P0) >= END_TURN_LIMIT) {
        const int c = end_style(length(minus(P0, P1)), w1, direction(minus(P0, P1)), piece_end::ends_stroke);
        if (c != 1 && c != 2 && c != 3) {
            curve_finish3(out, P2, w2, P1, w1, P0, w0);
            return;
        }
        curve_last(out, P3, w3, P2, w2, P1, w1);
        // The end piece starts with the last width, not w1.
        curve_straight(out, piece_end::ends_stroke, P1, w0, P0, w0);
        return;
    }
    curve_last(out, P3, w3, P2, w2, P1, w1);
    curve_straight(out, piece_end::ends_stroke, P1, w1, P0, w0);
}

void brush_dab(mark_dabs& out, double x, double y, double w)
{
    // Also raises a width that is not a number.
    if (!(w >= MIN_DAB_SIZE))
        w = MIN_DAB_SIZE;
    // A position or size that is not finite would reach GL as garbage.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || out.dab_total >= MAX_MARK_DABS)
        return;
    out.dabs[out.dab_total++] = {x, y, w};
}
