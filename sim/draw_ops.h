// The seam between the per-frame simulation and the display. The simulation
// decides what is drawn and when; the display (GL) or a test recorder decides
// how. Every hook may be left null: nothing is drawn for it.
#pragma once

struct draw_ops {
    // The bullet where it was at the start of the frame.
    void (*bullet)(double bx, double by);
    // The opaque blast sphere drawn once where a bullet stopped.
    void (*bullet_stop)(double x, double y);
    // An alive turtle: its sight lines (battle mode), body and labels.
    void (*turtle)(int tid);
    // The explosion over a dying turtle.
    void (*explosion)(int tid);
    // The end of an alive turtle's drawing (after the explosion decision).
    // The dying countdown has already been counted down here (a turtle whose
    // ttl was 1 is now free), so whatever `turtle` enabled for a dying turtle
    // is undone without looking at ttl again.
    void (*turtle_end)(int tid);
    // The fading blast at the bullet's last free position, alpha in (0, 1].
    void (*blast)(double bx, double by, double alpha);
};

// The hooks the simulation calls; all null until the display installs its own.
extern draw_ops draw;
