// The operator's keys. Letters listed in one case only act in that case, so
// that k and q, next to K and Q, are harmless. The keyboard requests no
// redraw: the timer's next frame shows the change.
#include "controls/keyboard.h"

#include "controls/operator_actions.h"

void keyboard_handler(unsigned char key, int, int)
{
    switch (key) {
    case 'c':
    case 'C':
        clear_field();
        break;
    case 'z':
    case 'Z':
        erase_zombie_turtles();
        break;
    case 'K':
        kill_all_turtles();
        break;
    case 'Q':
        exit_program();
    default:
        break;
    }
}
