// The teacher's announcement for the viewer (/say): {"text":"..."} while one
// is shown (core/announcement.h), {"text":""} otherwise, tagged by its bytes
// so that a viewer's poll of an unchanged one gets 304. Takes the world lock.
#pragma once

#include "web/document.h"

document announcement_document();
