// Turtles by name: names are compared without regard to the case of ASCII
// letters, as the viewer's paths (/alice/) and the teacher's commands name
// them. World lock held.
#pragma once

// The alive turtle other than `except` whose name is `name`; -1 when none
// (and for an empty name, which names no turtle).
int turtle_named(const char* name, int except = -1);
