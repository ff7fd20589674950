// The operator's keys. Letters listed in one case only act in that case, so
// that k and q, next to K and Q, are harmless. The keyboard requests no
// redraw: the timer's next frame shows the change. During a replay the
// recording decides what the field holds: the keys that would change it do
// nothing, and five keys steer the replay; the view keys work as ever.
#include "controls/keyboard.h"

#include "controls/operator_actions.h"
#include "core/view_controls.h"
#include "display/screen_capture.h"
#include "record/replay_player.h"

namespace {
constexpr unsigned char ESCAPE = 27;

// True when the key is the replay's.
bool replay_key(unsigned char key)
{
    switch (key) {
    case ' ':
        replay_toggle_pause();
        return true;
    case ']':
        replay_faster();
        return true;
    case '[':
        replay_slower();
        return true;
    case '.':
        replay_single_step();
        return true;
    case 'r':
    case 'R':
        replay_restart();
        return true;
    case 'c': case 'C': case 'z': case 'Z': case '!': case '@': case 'K': case 'M':
    case 'o': case 'O': case 'b': case 'B': case 'n': case 'N': case 's': case 'S':
        return true;
    default:
        return false;
    }
}

} // namespace

void keyboard_handler(unsigned char key, int, int)
{
    if (replaying() && replay_key(key))
        return;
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
