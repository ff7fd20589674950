// Points, colours and ints in a recording (see value_codec.h).
#include "record/value_codec.h"

#include <cstring>

bool same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool same(point a, point b)
{
    return same(a.x, b.x) && same(a.y, b.y);
}

bool same(rgb a, rgb b)
{
    return same(a.r, b.r) && same(a.g, b.g) && same(a.b, b.b);
}

void put_point(byte_writer& w, point p)
{
    w.f64(p.x);
    w.f64(p.y);
}

point get_point(byte_reader& r)
{
    point p;
    // Read in separate statements because C++ leaves the order of function arguments open; x must
    // come first, as put_point wrote it.
    p.x = r.f64();
    p.y = r.f64();
    return p;
}

void put_rgb(byte_writer& w, rgb c)
{
    w.f64(c.r);
    w.f64(c.g);
    w.f64(c.b);
}

// Three doubles in put_rgb's order, r, g, b; a changed order would swap colours in existing
// recordings.
rgb get_rgb(byte_reader& r)
{
    rgb c;
    c.r = r.f64();
    c.g = r.f64();
    c.b = r.f64();
    return c;
}

int32_t get_int(byte_reader& r)
{
    return static_cast<int32_t>(r.svar());
}
