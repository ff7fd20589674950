// The JSON snapshots of the field that the viewer script polls: turtles,
// walls (front faces), coins and cards (on the field) and a camera, built
// from a frame's scene, as the frame left the field (web/published_field.h).
// The member order and number formats are what browsers parse, so they
// never change.
#pragma once

#include "core/json_text.h"
#include "sim/frame_scene.h"
#include "web/document.h"

#include <string>
#include <string_view>

document turtles_json(const frame_scene& field);
document walls_json(const frame_scene& field);
document coins_json(const frame_scene& field);
// The cards on the field, bottom first: {"card":n,"x":..,"y":..} with the
// card's number (1..53) and its lower-left corner.
document cards_json(const frame_scene& field);
// The camera on turtle slot `tid`, or high above the centre when `tid` names
// no turtle below the field's turtle_count.
document camera_json(const frame_scene& field, int tid);

