// The program's one window and its fixed OpenGL state: creation with the
// private-mode title, the floor texture that keeps the pen trails, light 0 and
// the viewport. Start-up (app/main.cpp) calls these in order; the frame
// (display/frame.cpp) and the timer (app/window_callbacks.cpp) use the
// values declared here.
#pragma once

constexpr int WINDOW_SIZE = 512;   // pixels; the field maps one unit per pixel
constexpr int WINDOW_X = 0;
constexpr int WINDOW_Y = 10;
constexpr int BASE_TITLE_SIZE = 256;

// "Quorvane @ <computer name>"; the title is "Private ..." or "Public ..." of it.
extern char base_title[BASE_TITLE_SIZE];
// The 512 x 512 floor image with every pen trail (GL texture name).
extern unsigned int floor_texture;
// The colour buffer the frame is drawn into and read back from: the window's
// back buffer, or the colour attachment of the offscreen framebuffer.
extern unsigned int drawn_buffer;

// glutInit with the program's arguments, then the window: double-buffered
// RGBA with depth, 512 x 512 at (0, 10), titled "Private <base_title>" (or
// "Public ..." when the program starts in public mode).
void window_create(int* argc, char** argv);
// The window's title in the current private or public mode.
void window_title(char* title, int size);
// The fixed GL state of the window or the offscreen frame: the clear colour
// (the background), the floor texture, light 0 and the viewport, in that order.
void window_gl_setup();
// Hands the calling thread to the window toolkit; returns only if it does.
void window_run();
