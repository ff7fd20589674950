// Mode switches. Each enter operation runs in full even when its mode is
// already active, so it also undoes what the keys b, n and s toggled.
#include "sim/modes.h"

#include "core/log.h"
#include "core/world.h"

namespace {
void set_play_mode(int32_t battle)
{
    walls_solid = battle;
    show_names = battle;
    show_scores = battle;
    battle_mode = battle;
    repaint_floor();
}
} // namespace

void enter_battle_mode()
{
    set_play_mode(1);
    log_line("entering battle mode...\n");
}

void enter_graphics_mode()
{
    set_play_mode(0);
    log_line("entering turtle graphics mode...\n");
}

void toggle_battle_mode()
{
    if (battle_mode)
        enter_graphics_mode();
    else
        enter_battle_mode();
}

void toggle_private_mode()
{
    int32_t now_private = private_mode ? 0 : 1;
    private_mode = now_private;
    web_private_mode = now_private;
    log_line(now_private ? "entering private mode...\n" : "entering public mode...\n");
    title_changed = 1;
}
