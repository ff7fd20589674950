/*
 * Defines the shared hook table with every hook null at start.
 */
#include "sim/draw_ops.h"

draw_ops draw = {};
