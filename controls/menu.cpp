// The right-button menu. Every entry but "Exit" ends with a redraw, so the
// window shows what the entry changed at once.
#include "controls/menu.h"

#include "controls/operator_actions.h"
#include "core/view_controls.h"
#include "display/screen_capture.h"

#include <GL/glut.h>
#include <array>

namespace {

struct menu_entry {
    const char* text;
    menu_value value;
};

// Entries appear in the menu in this order. The size must go up with each new entry; if it were
// larger than the list, the surplus entries would have a null text.
constexpr std::array<menu_entry, 9> MENU_ENTRIES = {{
    {"Clear Field", MENU_CLEAR_FIELD},
    {"Erase Zombie", MENU_ERASE_ZOMBIE},
    {"Toggle Graphics/Battle Mode", MENU_TOGGLE_BATTLE},
    {"Toggle Private/Public Mode", MENU_TOGGLE_PRIVATE},
    {"Capture Screen", MENU_CAPTURE},
    {"- - - - - - - - -", MENU_SEPARATOR},
    {"About Quorvane", MENU_ABOUT},
    {"Kill All Turtles", MENU_KILL_ALL},
    {"Exit", MENU_EXIT},
}};

} // namespace

void menu_create()
{
    // Comes first because GLUT makes the new menu the current one, and the calls below add to and
    // attach the current menu.
    glutCreateMenu(menu_handler);
    for (const menu_entry& entry : MENU_ENTRIES)
        glutAddMenuEntry(entry.text, entry.value);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
}

void menu_handler(int value)
{
    switch (value) {
    case MENU_CLEAR_FIELD:
        clear_field();
        break;
    case MENU_ERASE_ZOMBIE:
        erase_zombie_turtles();
        break;
    case MENU_TOGGLE_BATTLE:
        battle_mode_switch();
        break;
    case MENU_TOGGLE_PRIVATE:
        private_mode_switch();
        break;
    case MENU_CAPTURE:
        screen_capture();
        break;
    case MENU_ABOUT:
        show_help();
        break;
    case MENU_KILL_ALL:
        kill_all_turtles();
        break;
    case MENU_EXIT:
        exit_program();
    // The separator is an ordinary entry to GLUT and can be chosen; MENU_SEPARATOR has no case, so
    // it lands here and changes nothing.
    default:
        break;
    }
    // Only marks the window for redrawing; GLUT calls the display callback later, from its main
    // loop.
    glutPostRedisplay();
}
