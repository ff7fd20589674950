// The world's small values in a recording's bytes: points and colours as
// their doubles, ints as zigzagged variable-length integers, and the
// comparison by which the encoder tells a changed value. Doubles are
// compared by their bits: a change of sign of zero, or a NaN that stays a
// NaN, is then still seen exactly. No state: any thread.
#pragma once

#include "core/world.h"
#include "record/byte_codec.h"

bool same(double a, double b);
bool same(point a, point b);
bool same(rgb a, rgb b);

void put_point(byte_writer& w, point p);
point get_point(byte_reader& r);
void put_rgb(byte_writer& w, rgb c);
rgb get_rgb(byte_reader& r);
int32_t get_int(byte_reader& r);
