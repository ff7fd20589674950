// The JSON snapshots of the world that the viewer script polls: turtles,
// walls (front faces), coins and cards (on the field) and a camera. Each is
// built from scratch for one request; the caller holds the world lock. The
// member order and number formats are what browsers parse, so they never change.
#pragma once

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

// Appends `text` as the inside of a JSON string: quote, backslash and control
// bytes escaped, and each byte that is not part of well-formed UTF-8 written
// as \u00XX, so that every text gives a well-formed document.
void append_json_escaped(std::string& out, std::string_view text);
