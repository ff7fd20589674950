// The command table: for each command character, the words it reads, the
// operation it runs on the client's turtle and whether it paces the client
// (paced commands are read again only after the next displayed frame).
#include "server/commands.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/settings.h"
#include "core/steady_seconds.h"
#include "core/world.h"
#include "server/class_code.h"
#include "server/client_activity.h"
#include "server/clients.h"
#include "server/command_words.h"
#include "server/input_events.h"
#include "server/rejoin.h"
#include "server/replies.h"
#include "sim/boards.h"
#include "sim/cards.h"
#include "sim/coins.h"
#include "sim/floor_erase.h"
#include "sim/firing.h"
#include "sim/ghosts.h"
#include "sim/launches.h"
#include "sim/lifecycle.h"
#include "sim/modes.h"
#include "sim/motion.h"
#include "sim/trail_queue.h"
#include "sim/turtle_names.h"
#include "sim/zombies.h"

namespace {
constexpr int MAX_DRONES = 10; // drones one turtle may launch

// A locked field (--locked, or the teacher's lock) refuses the commands by
// which one client changes the field for everybody: the floor colour,
// clearing the floor, erasing zombies, the play mode, robots and drones
// (they roam everyone's field), cards (Z 0 takes everyone's away) and the
// coin bank's coins (O X, O B: thirty O B empty it for all). The operator's
// keys and the teacher's commands still do all of it.
constexpr int REFUSED_WHEN_LOCKED = -1;

bool locked()
{
    return field_locked != 0;
}

// What a command handler sees: the command split by its format, and whose turtle.
struct command_context {
    const char* command;
    const command_words& words;
    int client;
    int tid;
};

char upper_first(const char* word)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
}

double real(const char* word) { return std::atof(word); }

int cmd_forward(const command_context& cmd) { return turtle_forward(cmd.tid, real(cmd.words.word[1])); }
int cmd_back(const command_context& cmd) { return turtle_forward(cmd.tid, -real(cmd.words.word[1])); }

int cmd_turn(const command_context& cmd)
{
    double angle = real(cmd.words.word[2]);
    switch (upper_first(cmd.words.word[1])) {
    case 'L': return turtle_turn(cmd.tid, angle);
    case 'R': return turtle_turn(cmd.tid, -angle);
    case 'E': return turtle_face(cmd.tid, 0);
    case 'N': return turtle_face(cmd.tid, 90);
    case 'W': return turtle_face(cmd.tid, 180);
    case 'S': return turtle_face(cmd.tid, -90);
    default: return -1;
    }
}

int cmd_jump(const command_context& cmd)
{
    return turtle_goto(cmd.tid, real(cmd.words.word[1]), real(cmd.words.word[2]));
}

int cmd_go(const command_context& cmd)
{
    return turtle_goto_relative(cmd.tid, real(cmd.words.word[1]), real(cmd.words.word[2]));
}

int cmd_pen(const command_context& cmd)
{
    switch (upper_first(cmd.words.word[1])) {
    case 'D': case '+': return pen_set_down(cmd.tid);
    case 'U': case '-': return pen_set_up(cmd.tid);
    // Forms of our own (the turtle module's hideturtle, showturtle, and its
    // turtles' shapes drawn live): hide, show, become a ghost.
    case 'H': return turtle_hide(cmd.tid, true);
    case 'S': return turtle_hide(cmd.tid, false);
    case 'G': return turtle_make_ghost(cmd.tid);
    default: return 0;
    }
}

int cmd_line_style(const command_context& cmd) { return line_style(cmd.tid, upper_first(cmd.words.word[1])); }
int cmd_width(const command_context& cmd) { return pen_width(cmd.tid, real(cmd.words.word[1])); }

int cmd_color(const command_context& cmd)
{
    return pen_color(cmd.tid, real(cmd.words.word[1]), real(cmd.words.word[2]), real(cmd.words.word[3]));
}

int cmd_stamp(const command_context& cmd)
{
    char text[DECODED_MAX + 1];
    hex_decode(cmd.words.rest, text);
    return stamp_text(cmd.tid, text);
}

int cmd_name(const command_context& cmd)
{
    turtle& tu = turtles[cmd.tid];
    if (tu.has(flag::zombie))
        return 1;
    char text[DECODED_MAX + 1];
    int len = hex_decode(cmd.words.rest, text);
    // A decoded name can be one byte longer than the name field holds.
    if (len > NAME_SIZE - 1)
        len = NAME_SIZE - 1;
    text[len] = '\0';
    // A match's turtle keeps the name of the bot whose code let it in.
    if (settings.names_fixed)
        return std::strcmp(text, tu.name) == 0 ? 0 : -1;
    // --unique-names: a name is one turtle's, so the viewer's /alice/ and
    // the teacher's kick alice name one student; a rerun from the student's
    // computer takes its zombie of that name back (server/rejoin.h).
    const int named = settings.unique_names ? turtle_named(text, cmd.tid) : -1;
    if (named >= 0)
        return rejoin_zombie(cmd.client, named) ? 0 : -1;
    std::memcpy(tu.name, text, static_cast<size_t>(len) + 1);
    return 0;
}


int cmd_background(const command_context& cmd)
{
    if (locked())
        return REFUSED_WHEN_LOCKED;
    background = {real(cmd.words.word[1]), real(cmd.words.word[2]), real(cmd.words.word[3])};
    repaint_floor();
    return 0;
}

int cmd_clear(const command_context& cmd)
{
    switch (upper_first(cmd.words.word[1])) {
    case 'A':
        if (locked())
            return REFUSED_WHEN_LOCKED;
        erase_zombies();
        repaint_floor();
        break;
    case 'F':
        if (locked())
            return REFUSED_WHEN_LOCKED;
        repaint_floor();
        break;
    case 'H':
        turtle_home(cmd.tid);
        break;
    default:
        turtle_clear(cmd.client, cmd.tid);
        break;
    }
    return 0;
}

int cmd_team(const command_context& cmd)
{
    turtle& tu = turtles[cmd.tid];
    long team = std::atol(cmd.words.word[1]);
    if (!tu.has(flag::zombie) && team >= 1 && team <= 4)
        tu.team = static_cast<int32_t>(team);
    return 0;
}

int cmd_range(const command_context& cmd)
{
    turtle& tu = turtles[cmd.tid];
    if (tu.has(flag::zombie))
        return 1;
    double range = real(cmd.words.word[1]);
    // A non-finite reach would poison every probe of the range sensor.
    if (!std::isfinite(range))
        return -1;
    tu.range = range;
    return 0;
}

int cmd_event_mask(const command_context& cmd)
{
    turtle& tu = turtles[cmd.tid];
    uint32_t mask = static_cast<uint32_t>(std::atol(cmd.words.word[2]));
    switch (cmd.words.word[1][0]) {
    case '+':
        tu.event_mask |= mask;
        break;
    case '-':
        tu.events &= ~mask;
        tu.event_mask &= ~mask;
        break;
    default:
        break;
    }
    return 0;
}

int cmd_post(const command_context& cmd) { return team_post(cmd.tid, cmd.words.rest); }

// Q R picks the radar rank from a word of its own: Q R 3 is the third
// nearest, Q R alone (or Q R2) the nearest.
int radar_query(const char* command)
{
    command_words words;
    split_words(command, 2, false, words);
    char rank = words.word[2][0];
    if (rank == '\0')
        return QUERY_RADAR_FIRST;
    if (rank >= '1' && rank <= '0' + (QUERY_RADAR_LAST - QUERY_RADAR_FIRST + 1))
        return QUERY_RADAR_FIRST + (rank - '1');
    return -1;
}

// Q E SECRET gives the client's viewer page its secret; Q E with or without
// it answers the page's next event.
int input_query(const command_context& cmd)
{
    command_words words;
    split_words(cmd.command, 2, false, words);
    if (words.word[2][0] != '\0')
        input_box_open(cmd.client, words.word[2]);
    return QUERY_INPUT;
}

int cmd_query(const command_context& cmd)
{
    switch (upper_first(cmd.words.word[1])) {
    case 'P': return QUERY_POSITION;
    case 'D': return QUERY_HEADING;
    case 'M': return QUERY_TEAM;
    case 'F': return QUERY_RANGE_SENSOR;
    case 'R': return radar_query(cmd.command);
    case 'W': return QUERY_PROXIMITY;
    case 'C': return QUERY_COINS_NEAR;
    case 'A': return QUERY_ALIVE;
    case 'S': return QUERY_SCORE;
    case 'T': return QUERY_TICK;
    case 'N': return QUERY_TURTLES;
    case 'H': return QUERY_FLOOR;
    case 'E': return input_query(cmd);
    case 'O': return QUERY_PURSE;
    case 'B': return QUERY_BOARD;
    default: return -1;
    }
}

int cmd_fire(const command_context& cmd) { return fire(cmd.tid); }

int cmd_coins(const command_context& cmd)
{
    switch (upper_first(cmd.words.word[1])) {
    case 'X': return locked() ? REFUSED_WHEN_LOCKED : coin_place_random();
    case 'B': return locked() ? REFUSED_WHEN_LOCKED : coin_buy(cmd.tid);
    case 'S': case '+': return coin_drop(cmd.tid);
    default: return coin_pick(cmd.tid);
    }
}

// Whether turtle tid may launch one more robot or drone (--max-launches).
bool may_launch(int tid)
{
    return !locked() && (settings.max_launches == NO_LIMIT || launches_on_field(tid) < settings.max_launches);
}

// A robot or drone for turtle tid; -1 when none was born.
int launch(int tid, uint32_t kind)
{
    const int launched = turtle_spawn(kind, -1);
    if (launched >= 0)
        launch_note(tid, launched);
    return launched;
}

int cmd_drone(const command_context& cmd)
{
    turtle& tu = turtles[cmd.tid];
    if (tu.drones_launched >= MAX_DRONES || !may_launch(cmd.tid) || launch(cmd.tid, flag::drone) < 0)
        return -1;
    tu.drones_launched++;
    return 0;
}

int cmd_robot(const command_context& cmd)
{
    return may_launch(cmd.tid) && launch(cmd.tid, flag::robot) >= 0 ? 0 : -1;
}

int cmd_cards(const command_context& cmd)
{
    if (locked())
        return REFUSED_WHEN_LOCKED;
    int n = std::atoi(cmd.words.word[1]);
    if (n == 0) {
        cards_reset();
        return 0;
    }
    double cx = real(cmd.words.word[2]), cy = real(cmd.words.word[3]);
    // The display stacks cards at their corners: keep every corner a number.
    // Only a card that is laid stores the point; taking one off ignores it.
    bool lays_a_card = n >= 1 && n <= MAX_CARD;
    if (lays_a_card && (!std::isfinite(cx) || !std::isfinite(cy)))
        return -1;
    card_place(n, cx, cy);
    return 0;
}

int cmd_mode(const command_context& cmd)
{
    if (locked())
        return REFUSED_WHEN_LOCKED;
    switch (cmd.words.word[1][0]) {
    case '-': case 'U': case 'u':
        enter_graphics_mode();
        break;
    default:
        enter_battle_mode();
        break;
    }
    return 0;
}

int cmd_nothing(const command_context&) { return 0; }

// "V": erases this turtle's drawings and leaves everybody else's
// (sim/floor_erase.h). V is free in the command table, as A is.
int cmd_erase_drawings(const command_context& cmd) { return turtle_erase_drawings(cmd.tid) ? 0 : -1; }

// "A CODE": the class code (server/class_code.h). A is free in the command
// table, so no client written for a field without a code sends it.
int cmd_class_code(const command_context& cmd)
{
    return class_code_command(cmd.client, cmd.words.word[1], zombie_clock());
}

struct command_entry {
    char letter;
    int words;            // words read after the command word
    bool skip_rest_blanks; // the "%s %[^\n]" format
    bool paced;
    char unpaced_word;     // a word 1 letter that makes the command unpaced, or 0
    int (*run)(const command_context&);
};

const command_entry command_table[] = {
    {'F', 1, false, true, 0, cmd_forward},
    {'B', 1, false, true, 0, cmd_back},
    {'T', 2, false, true, 0, cmd_turn},
    {'J', 2, false, true, 0, cmd_jump},
    {'G', 2, false, true, 0, cmd_go},
    {'P', 1, false, true, 0, cmd_pen},
    {'L', 1, false, true, 0, cmd_line_style},
    {'W', 1, false, false, 0, cmd_width},
    {'K', 3, false, false, 0, cmd_color},
    {'S', 0, false, true, 0, cmd_stamp},
    {'N', 0, false, false, 0, cmd_name},
    {'H', 3, false, true, 0, cmd_background},
    {'C', 1, false, true, 0, cmd_clear},
    {'I', 1, false, false, 0, cmd_team},
    {'E', 1, false, false, 0, cmd_range},
    {'Y', 2, false, false, 0, cmd_event_mask},
    {'U', 0, true, false, 0, cmd_post},
    {'Q', 1, false, false, 0, cmd_query},
    {'X', 0, false, false, 0, cmd_fire},
    {'O', 1, false, true, 'B', cmd_coins},
    {'D', 0, false, false, 0, cmd_drone},
    {'R', 0, false, false, 0, cmd_robot},
    {'Z', 3, false, false, 0, cmd_cards},
    {'!', 1, false, false, 0, cmd_mode},
    {'.', 0, false, false, 0, cmd_nothing},
    {'A', 1, false, false, 0, cmd_class_code},
    {'V', 0, false, true, 0, cmd_erase_drawings},
};

const command_entry* find_command(char letter)
{
    for (const command_entry& e : command_table)
        if (e.letter == letter)
            return &e;
    return nullptr;
}
} // namespace

int interpret_command(const char* command, int c)
{
    const command_entry* entry = find_command(static_cast<char>(std::toupper(static_cast<unsigned char>(command[0]))));
    client& cl = clients[c];
    activity_note_command(cl, steady_seconds());
    // Until a client has sent the class code it has no turtle, and only the
    // code is a command.
    if (!entry || (cl.tid < 0 && entry->run != cmd_class_code))
        return -1;
    // A client that waits for each reply would have had a frame here.
    if (cl.trail_owed) {
        cl.trail_owed = 0;
        if (cl.tid >= 0 && turtles[cl.tid].owner == c)
            trail_catch_up(cl.tid);
    }
    command_words words;
    split_words(command, entry->words, entry->skip_rest_blanks, words);
    command_context context = {command, words, c, cl.tid};
    int result = entry->run(context);
    if (entry->paced && !(entry->unpaced_word && upper_first(words.word[1]) == entry->unpaced_word)) {
        cl.frame_wait++;
        cl.trail_owed = 1;
    }
    return result;
}
