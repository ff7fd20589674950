// The operator's keys: one character each, looked up in keyboard_handler.
#pragma once

// The keyboard callback; the mouse position is ignored.
void keyboard_handler(unsigned char key, int x, int y);
