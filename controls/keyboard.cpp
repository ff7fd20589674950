// The operator's keys. Letters listed in one case only act in that case, so
// that k and q, next to K and Q, are harmless. The keyboard requests no
// redraw: the timer's next frame shows the change.
#include "controls/keyboard.h"

#include "controls/operator_actions.h"
#include "controls/screen_capture.h"
#include "core/view_controls.h"

namespace {
constexpr unsigned char ESCAPE = 27;
}

void keyboard_handler(unsigned char key, int, int)
{
    switch (key) {
    case ESCAPE:
        hide_help();
        break;
    case 'c':
    case 'C':
        clear_field();
        break;
    case 'z':
    case 'Z':
        erase_zombie_turtles();
        break;
    case 'p':
    case 'P':
        screen_capture();
        break;
    case '3':
        toggle_birds_eye();
        break;
    case '+':
    case ';':
        zoom_in();
        break;
    case '-':
    case '=':
        zoom_out();
        break;
    case '>':
    case '.':
        rotate_view(VIEW_ANGLE_STEP);
        break;
    case '<':
    case ',':
        rotate_view(-VIEW_ANGLE_STEP);
        break;
    case 'h':
    case 'H':
        toggle_help();
        break;
    case 'K':
        kill_all_turtles();
        break;
    case 'M':
        maze_switch();
        break;
    case 'o':
    case 'O':
        obstacle_add();
        break;
    case 'b':
    case 'B':
        walls_solid_toggle();
        break;
    case 'n':
    case 'N':
        names_toggle();
        break;
    case 's':
    case 'S':
        scores_toggle();
        break;
    case '!':
        battle_mode_switch();
        break;
    case '@':
        private_mode_switch();
        break;
    case 'Q':
        exit_program();
    default:
        break;
    }
}
