// What lies or stands on the floor apart from the turtles: the dark red floor
// of battle mode (painted into the floor image when it is repainted), the
// stone walls with their caps (battle mode), the coins oldest first, the
// cards bottom first, and the sight lines of a turtle's last sensor hits.
#pragma once

#include "sim/frame_scene.h"

// Floor pass, repaint in battle mode: the battle floor tiled over the field.
void draw_battle_floor();
// Scene pass.
void draw_walls(const frame_scene& scene);
// One upright face, counter-clockwise seen from the side its normal points
// to, the stone repeating every 32 units along it: inside glBegin(GL_QUADS),
// with the stone texture bound (draw_walls).
void draw_wall_face(double x1, double y1, double x2, double y2, double nx, double ny);
void draw_coins(const frame_scene& scene);
void draw_cards(const frame_scene& scene);
// Battle mode, before a turtle's body: a line to each target its sensors
// found last.
void draw_sight_lines(const drawn_turtle& from);
