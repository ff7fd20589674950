// The window toolkit's callbacks and their registration: the display
// callback (one frame, then the swap), the timer that sets the frame rate and
// advances the tick, and the reshape handler that holds the window at 512 by
// 512.
#pragma once

// Display, keyboard, the right-button menu, reshape and the window's status.
void window_callbacks_register();
// Arms the timer chain for the first time; every call then arms the next.
void timer_start();

void display_handler();
void timer_handler(int value);
void reshape_handler(int width, int height);
// Hidden or covered, the window gets no display calls: the timer draws the frames then.
void window_status_handler(int state);
