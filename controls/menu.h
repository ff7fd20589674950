// The right-button menu: its nine entries and what each one does.
#pragma once

// The value each menu entry hands to menu_handler.
enum menu_value {
    MENU_SEPARATOR = 0,
    MENU_CLEAR_FIELD = 1,
    MENU_ERASE_ZOMBIE = 2,
    MENU_TOGGLE_BATTLE = 3,
    MENU_TOGGLE_PRIVATE = 4,
    MENU_CAPTURE = 5,
    MENU_ABOUT = 7,
    MENU_KILL_ALL = 8,
    MENU_EXIT = 9,
};

// Creates the menu with its entries in order and attaches it to the right button.
void menu_create();
// The menu callback.
void menu_handler(int value);
