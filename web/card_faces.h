// The card faces for the web viewer: /card/N is card N (1..53, the numbers
// of command Z and of the /card document) as a 75 by 104 RGBA PNG, cut from
// the same embedded card sheet the window draws (assets/card_sheet.h).
#pragma once

#include "web/document.h"

#include <optional>

// Card n's face; none for a number that names no card. Each face is encoded
// the first time it is asked for and kept.
std::optional<document> card_face_document(long n);
