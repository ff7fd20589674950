// The JSON snapshots of the world that the viewer script polls: turtles,
// walls (front faces), coins and cards (on the field) and a camera. Each is
// built from scratch for one request; the caller holds the world lock. The
// member order and number formats are what browsers parse, so they never change.
#pragma once

#include "core/json_text.h"
#include "web/document.h"

#include <string>
#include <string_view>

document turtles_json();
document walls_json();
document coins_json();
// The cards on the field, bottom first: {"card":n,"x":..,"y":..} with the
// card's number (1..53) and its lower-left corner.
document cards_json();
// The camera on turtle slot `tid`, or high above the centre when `tid` names
// no turtle below `turtle_count`.
document camera_json(int tid);

