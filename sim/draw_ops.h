// The seam between the field step of a frame (sim/world_frame.h) and the
// display. The field step decides what is drawn and when; the display (GL) or
// a test recorder decides how. Every hook may be left null: nothing is drawn
// for it, and the world changes exactly as with it.
#pragma once

#include "sim/sight_lines.h"
#include "sim/trails.h"

struct draw_ops {
    // Floor pass: what turtle t adds to the floor image in this frame; called
    // only for a turtle that adds something.
    void (*marks)(int tid, const floor_marks& added);
    // The scene before the turtles: the floor image taken into its texture
    // when it changed, the camera, the floor square, walls, coins and cards.
    void (*scene)();
    // The bullet where it was at the start of the frame.
    void (*bullet)(double bx, double by);
    // The opaque blast sphere drawn once where a bullet stopped.
    void (*bullet_stop)(double x, double y);
    // An alive turtle: the lines to the targets its sensors found since it
    // was last drawn (battle mode; none otherwise), its body and labels.
    void (*turtle)(int tid, sight_targets sight);
    // The explosion over a dying turtle.
    void (*explosion)(int tid);
    // The end of an alive turtle's drawing (after the explosion decision).
    // The dying countdown has already been counted down here (a turtle whose
    // ttl was 1 is now free), so whatever `turtle` enabled for a dying turtle
    // is undone without looking at ttl again.
    void (*turtle_end)(int tid);
    // The fading blast at the bullet's last free position, alpha in (0, 1].
    void (*blast)(double bx, double by, double alpha);
    // After the turtles: the overlays.
    void (*overlays)();
};
