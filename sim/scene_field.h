// The field as it stands, copied into a frame's scene (sim/frame_scene.h):
// whole, as the end of every frame does, or one part, as a browser's
// document needs it. The world lock is held.
#pragma once

#include "sim/frame_scene.h"

// The turtle slots and the tick.
void scene_take_turtles(frame_scene& scene);
// The walls, only when they differ from the scene's: walls_changed says so.
void scene_take_walls(frame_scene& scene);
// The coin slots on the field, the coin count and the bank.
void scene_take_coins(frame_scene& scene);
// The cards on the field and the card order.
void scene_take_cards(frame_scene& scene);
// All of these and the modes.
void scene_take_field(frame_scene& scene);
