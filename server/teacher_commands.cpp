// The teacher's commands (see teacher_commands.h): a table of names, each
// with the procedure that runs it under the world lock and writes its reply.
#include "server/teacher_commands.h"

#include "core/announcement.h"
#include "core/capture_request.h"
#include "core/json_text.h"
#include "core/log.h"
#include "core/steady_seconds.h"
#include "core/teacher_token.h"
#include "core/world.h"
#include "core/world_lock.h"
#include "server/client_activity.h"
#include "server/clients.h"
#include "server/peer_text.h"
#include "sim/floor_erase.h"
#include "sim/launches.h"
#include "sim/lifecycle.h"
#include "sim/maze.h"
#include "sim/modes.h"
#include "sim/turtle_names.h"

#include <array>
#include <cstdio>
#include <cstring>

// Runs one line typed by the teacher and answers it with a JSON object. teacher_command cuts the
// line with split, looks the name up in TEACHER_TABLE, logs the line if the entry asks for it, and
// calls the entry's function with the rest of the line and the channel it came on. Functions that
// read or change the field take the world lock themselves, so the caller comes without it. Most
// answers are built by done or refused; list, token and help put theirs together with member.
// Stopping is only reported, through stop_after in the reply.
const char* const TEACHER_COMMANDS_HELP =
    "list                       every client, zombie and robot\n"
    "kick SLOT|NAME [--erase]   close a client (by its slot or its turtle's name); its turtle goes,\n"
    "                           with --erase its drawings too\n"
    "erase-zombies              erase the turtles whose clients have gone\n"
    "kill-robots                remove every robot\n"
    "clear                      clear the floor\n"
    "mode battle|graphics       the play mode\n"
    "maze on|off                build or remove the maze (it empties the field)\n"
    "lock, unlock               refuse, or allow again, what changes the field for everybody\n"
    "public, private            serve other computers, or this one only\n"
    "capture FILE               the next frame as a BMP file\n"
    "say TEXT                   a line shown on the field and in the viewer for 10 s\n"
    "token                      the teacher page's token\n"
    "stop                       end the program, as SIGTERM does\n";

namespace {

constexpr std::chrono::milliseconds CAPTURE_PATIENCE{3000};
constexpr std::size_t LOGGED_LINE_MAX = 200;

// One command as typed: its name and the rest of the line after one blank.
struct command_line {
    // Both views point into the caller's line and last only as long as it does.
    std::string_view name;
    std::string_view rest;
};

// Trims blanks in front and blanks and line ends behind, then cuts at the first blank: "  kick 3
// --erase\r\n" gives "kick" and "3 --erase". A line of blanks gives an empty name, which matches
// no command.
command_line split(std::string_view line)
{
    while (!line.empty() && line.front() == ' ')
        line.remove_prefix(1);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\n'))
        line.remove_suffix(1);
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos)
        return {line, {}};
    std::string_view rest = line.substr(blank + 1);
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    return {line.substr(0, blank), rest};
}

// Starts with a comma, as the other two overloads do, so it must follow an earlier member such as
// "ok"; list_of cuts the comma off instead. The text is escaped but the key is not, so keys have
// to be plain literals.
void member(std::string& out, const char* key, std::string_view text)
{
    out += ",\"";
    out += key;
    out += "\":\"";
    append_json_escaped(out, text);
    out += '"';
}

// Callers cast to long long because a plain int converts equally well to long long and bool, and
// the call would be ambiguous.
void member(std::string& out, const char* key, long long value)
{
    out += ",\"";
    out += key;
    out += "\":";
    out += std::to_string(value);
}

// A char pointer or array passed without a cast to string_view would land here, since the built-in
// conversion to bool wins over the one to string_view.
void member(std::string& out, const char* key, bool value)
{
    out += ",\"";
    out += key;
    out += value ? "\":true" : "\":false";
}

// The usual answer to a command that worked: {"ok":true,"message":"stopping"}.
std::string done(std::string_view message)
{
    std::string out = "{\"ok\":true";
    member(out, "message", message);
    return out + "}";
}

// Has "ok" false and the reason under "error", so a page can tell the outcome without reading the
// text.
std::string refused(std::string_view error)
{
    std::string out = "{\"ok\":false";
    member(out, "error", error);
    return out + "}";
}

std::string name_of(int tid)
{
    const turtle& t = turtles[tid];
    // strnlen stops at NAME_SIZE, so a name that fills its array without a zero is read no
    // further.
    return std::string(t.name, strnlen(t.name, NAME_SIZE));
}

// What a command gets: the rest of its line, where it came from.
struct command_input {
    std::string_view rest;
    // Decides what capture and token may do: both treat the control socket differently from other
    // channels.
    teacher_channel from;
};

// The objects of one list member, "[{...},{...}]", one for each slot below
// `count` that `write` fills (it appends the inside and says whether the
// slot is listed).
template <typename Write>
void list_of(std::string& out, const char* key, int count, Write write)
{
    out += ",\"";
    out += key;
    out += "\":[";
    bool first = true;
    for (int i = 0; i < count; i++) {
        // A fresh string for each slot, so whatever `write` appended before it returned false
        // never reaches the list.
        std::string one;
        if (!write(one, i))
            continue;
        out += first ? "{" : ",{";
        // `write` must append at least one member before it returns true: on an empty string,
        // position 1 is past the end and append throws.
        out.append(one, 1, std::string::npos); // `one` starts with a comma
        out += '}';
        first = false;
    }
    out += ']';
}

std::string run_list(const command_input&)
{
    const double now = steady_seconds();
    std::string out = "{\"ok\":true";
    // The list changes nothing, so a read lock is enough. It is held to the end, which keeps
    // clients, zombies and robots of one answer from the same moment.
    world_read_guard guard(world_lock);
    member(out, "mode", battle_mode ? std::string_view("battle") : std::string_view("graphics"));
    member(out, "maze", maze_mode != 0);
    member(out, "locked", field_locked != 0);
    member(out, "private", private_mode != 0);
    list_of(out, "clients", MAX_CLIENT, [now](std::string& one, int slot) {
        const client& c = clients[slot];
        if (c.sock < 0)
            return false;
        const peer_text who = describe_peer(c.peer);
        member(one, "slot", static_cast<long long>(slot));
        member(one, "turtle", static_cast<long long>(c.tid)); // -1: still without the class code
        member(one, "name", c.tid >= 0 ? name_of(c.tid) : std::string());
        member(one, "address", std::string_view(who.address));
        member(one, "port", static_cast<long long>(who.port));
        // The cast drops the fraction: 12.9 seconds are shown as 12.
        member(one, "connected_seconds", static_cast<long long>(now - c.connected_at));
        member(one, "commands_per_second", static_cast<long long>(activity_commands_per_second(c, now)));
        member(one, "launches", static_cast<long long>(c.tid >= 0 ? launches_on_field(c.tid) : 0));
        return true;
    });
    list_of(out, "zombies", turtle_count, [](std::string& one, int tid) {
        const turtle& t = turtles[tid];
        if (!t.has(flag::alive) || !t.has(flag::zombie))
            return false;
        member(one, "turtle", static_cast<long long>(tid));
        member(one, "name", name_of(tid));
        member(one, "launches", static_cast<long long>(launches_on_field(tid)));
        return true;
    });
    list_of(out, "robots", turtle_count, [](std::string& one, int tid) {
        const turtle& t = turtles[tid];
        // A robot with an owner of 0 or more belongs to a client slot and is not listed here.
        if (!t.has(flag::alive) || t.owner >= 0 || !t.has(flag::robot))
            return false;
        member(one, "turtle", static_cast<long long>(tid));
        member(one, "kind", t.has(flag::drone) ? std::string_view("drone") : std::string_view("robot"));
        member(one, "launched_by", static_cast<long long>(launched_by[tid]));
        return true;
    });
    return out + "}";
}

// False for an empty text as well, so a true answer means there is a digit for std::stoi to read.
bool all_digits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Takes turtle tid off the field, and its launches with it (and, asked to,
// its drawings, which a ghost's always are); its client, if any, is closed by
// the server's next round (server/connections.h).
void remove_turtle(int tid, bool with_drawings)
{
    // The ghost flag has to be read before the flags are zeroed below. The caller holds the world
    // lock for writing.
    if (with_drawings || turtles[tid].has(flag::ghost))
        turtle_erase_drawings(tid);
    turtles[tid].flags = 0;
    launches_remove(tid);
    turtles_ended++;
}

constexpr std::string_view ERASE_FLAG = " --erase";

std::string run_kick(const command_input& in)
{
    std::string_view target = in.rest;
    // The flag includes its leading blank and needs something before it. "3 --erase" becomes "3"
    // with erase set; a bare "--erase" is too short to match and is refused below.
    const bool erase = target.size() > ERASE_FLAG.size() && target.substr(target.size() - ERASE_FLAG.size()) == ERASE_FLAG;
    if (erase)
        target.remove_suffix(ERASE_FLAG.size());
    if (target.empty() || target == "--erase")
        return refused("kick needs a client's slot or a turtle's name");
    const std::string drawings = erase ? ", and its drawings" : "";
    world_guard guard(world_lock);
    // A target of digits only is always taken as a slot, never looked up as a turtle's name.
    if (all_digits(target)) {
        // More than two digits become MAX_CLIENT, which the next test refuses. This keeps a long
        // number away from std::stoi, which throws when the value does not fit an int.
        const int slot = target.size() <= 2 ? std::stoi(std::string(target)) : MAX_CLIENT;
        if (slot >= MAX_CLIENT || clients[slot].sock < 0)
            return refused("no client in slot " + std::string(target));
        client& c = clients[slot];
        if (c.tid < 0) {
            c.admit_by = 0; // the server closes it at its next round, as one too late with its code
            return done("closed client " + std::to_string(slot));
        }
        const std::string name = name_of(c.tid);
        remove_turtle(c.tid, erase);
        return done("kicked client " + std::to_string(slot) + (name.empty() ? "" : " (" + name + ")") + drawings);
    }
    // turtle_named takes a C string, and a view into the line has no zero at its end.
    const std::string wanted(target);
    const int tid = turtle_named(wanted.c_str());
    if (tid < 0)
        return refused("no turtle named " + wanted);
    // Read before remove_turtle clears the flags; afterwards the answer would say "kicked" for a
    // zombie too.
    const bool zombie = turtles[tid].has(flag::zombie);
    remove_turtle(tid, erase);
    return done(std::string(zombie ? "erased the zombie " : "kicked ") + wanted + drawings);
}

// Counts turtles that have all the bits of all_of and none of none_of; 0 for none_of rules nothing
// out. The caller holds the world lock.
int count_if(uint32_t all_of, uint32_t none_of)
{
    int n = 0;
    for (int t = 0; t < turtle_count; t++)
        n += (turtles[t].flags & all_of) == all_of && (turtles[t].flags & none_of) == 0;
    return n;
}

std::string run_erase_zombies(const command_input&)
{
    world_guard guard(world_lock);
    // Counted first, under the same lock as the erasing, so the number matches what erase_zombies
    // finds.
    const int zombies = count_if(flag::alive | flag::zombie, 0);
    erase_zombies();
    return done("erased " + std::to_string(zombies) + " zombies");
}

std::string run_kill_robots(const command_input&)
{
    world_guard guard(world_lock);
    int removed = 0;
    for (int t = 0; t < turtle_count; t++) {
        turtle& tu = turtles[t];
        // Drones and robots owned by a client stay. Zeroing the flags clears alive too, while the
        // entry keeps its place in the table, so the loop can go on by index.
        if (tu.has(flag::alive) && tu.has(flag::robot) && !tu.has(flag::drone) && tu.owner < 0) {
            tu.flags = 0;
            removed++;
        }
    }
    return done("removed " + std::to_string(removed) + " robots");
}

std::string run_clear(const command_input&)
{
    world_guard guard(world_lock);
    repaint_floor();
    return done("the floor is cleared");
}

std::string run_mode(const command_input& in)
{
    // The word must match exactly, so "mode" alone or "mode Battle" is refused before the lock is
    // taken.
    const bool battle = in.rest == "battle";
    if (!battle && in.rest != "graphics")
        return refused("mode battle or mode graphics");
    world_guard guard(world_lock);
    if (battle)
        enter_battle_mode();
    else
        enter_graphics_mode();
    return done(battle ? "battle mode" : "turtle graphics mode");
}

std::string run_maze(const command_input& in)
{
    const bool on = in.rest == "on";
    if (!on && in.rest != "off")
        return refused("maze on or maze off");
    world_guard guard(world_lock);
    // maze_toggle only flips the state, so without this test "maze on" with a maze standing would
    // remove it. Test and flip share one lock, so no other holder can change the mode between
    // them.
    if ((maze_mode != 0) != on)
        maze_toggle();
    return done(on ? "maze mode" : "no maze");
}

// Assigns the flag rather than flipping it, so locking twice leaves the field locked.
std::string set_lock(int32_t locked)
{
    world_guard guard(world_lock);
    field_locked = locked;
    return done(locked ? "the field is locked" : "the field is unlocked");
}

std::string run_lock(const command_input&) { return set_lock(1); }
std::string run_unlock(const command_input&) { return set_lock(0); }

std::string set_private(bool wanted)
{
    world_guard guard(world_lock);
    // Flips only when the mode differs, as in run_maze; asking twice for private leaves it
    // private.
    if ((private_mode != 0) != wanted)
        toggle_private_mode();
    return done(wanted ? "private mode" : "public mode");
}

std::string run_public(const command_input&) { return set_private(false); }
std::string run_private(const command_input&) { return set_private(true); }

std::string run_capture(const command_input& in)
{
    // A page's request names no file: a path from the web could write anywhere
    // the program may.
    std::string path;
    // A file name sent over another channel is ignored, not refused: the path stays empty and the
    // answer names the desktop folder.
    if (in.from == teacher_channel::control_socket) {
        if (in.rest.empty())
            return refused("capture needs a file name");
        path = std::string(in.rest);
    }
    // An empty string means success. The world lock is not taken around this call, which is given
    // three seconds: held that long, it would keep other commands waiting.
    const std::string error = capture_on_request(path, CAPTURE_PATIENCE);
    if (!error.empty())
        return refused(error);
    return done(path.empty() ? "captured to the desktop folder" : "captured to " + path);
}

std::string run_say(const command_input& in)
{
    world_guard guard(world_lock);
    // An empty text takes the same way; only the answer differs.
    announcement_set(in.rest, steady_seconds());
    return done(in.rest.empty() ? "the announcement is taken down" : "shown for 10 s");
}

std::string run_token(const command_input& in)
{
    // The channel is checked before the token, so a request from elsewhere gets the same refusal
    // whether or not a token is set.
    if (in.from != teacher_channel::control_socket)
        return refused("the token is shown over the control socket only");
    if (teacher_token().empty())
        return refused("no teacher token: start the program with --class or --teacher-token-file FILE");
    std::string out = "{\"ok\":true";
    member(out, "token", std::string_view(teacher_token()));
    return out + "}";
}

// Only answers. teacher_command recognises this function and sets stop_after, so the reply exists
// before anything ends.
std::string run_stop(const command_input&)
{
    return done("stopping");
}

std::string run_help(const command_input&)
{
    std::string out = "{\"ok\":true";
    member(out, "help", std::string_view(TEACHER_COMMANDS_HELP));
    return out + "}";
}

struct teacher_entry {
    const char* name;
    std::string (*run)(const command_input&);
    bool logged; // changes something: the log says who asked
};

// The size must equal the number of entries: with fewer, the remaining names would be null, and
// comparing a string_view with a null pointer is undefined. A new command also needs its line in
// TEACHER_COMMANDS_HELP.
const std::array<teacher_entry, 16> TEACHER_TABLE = {{
    {"list", run_list, false},
    {"kick", run_kick, true},
    {"erase-zombies", run_erase_zombies, true},
    {"kill-robots", run_kill_robots, true},
    {"clear", run_clear, true},
    {"mode", run_mode, true},
    {"maze", run_maze, true},
    {"lock", run_lock, true},
    {"unlock", run_unlock, true},
    {"public", run_public, true},
    {"private", run_private, true},
    {"capture", run_capture, true},
    {"say", run_say, true},
    {"token", run_token, false},
    {"stop", run_stop, true},
    {"help", run_help, false},
}};

// The line as the log may carry it: printable ASCII, the rest as "?", cut short.
std::string printable(std::string_view line)
{
    std::string out;
    for (char c : line.substr(0, LOGGED_LINE_MAX))
        out += c >= 0x20 && c < 0x7F ? c : '?';
    return out;
}

// One limit shared by all askers, kept between calls.
log_limit unknown_lines;

} // namespace

teacher_reply teacher_command(std::string_view line, teacher_channel from, const char* who)
{
    const command_line typed = split(line);
    for (const teacher_entry& e : TEACHER_TABLE) {
        if (typed.name != e.name)
            continue;
        if (e.logged) {
            // Name and rest are views into the same line, so one view can run from the start of
            // the first to the end of the second, with the blanks between as typed. An empty rest
            // may point nowhere, hence the name alone in that case.
            const std::string_view whole = typed.rest.empty() ? typed.name
                : std::string_view(typed.name.data(), static_cast<std::size_t>(typed.rest.end() - typed.name.begin()));
            // Logged before the command runs, so refused requests appear in the log as well.
            log_line("teacher: %s (asked by %s)\n", printable(whole).c_str(), who);
        }
        teacher_reply reply{e.run({typed.rest, from})};
        // Compares function pointers, so the flag follows run_stop and not the spelling of its
        // name in the table.
        reply.stop_after = e.run == run_stop;
        return reply;
    }
    // Names only the asker, not the text typed, and goes through the limit so that repeated wrong
    // lines do not fill the log.
    log_limited(unknown_lines, "teacher: unknown command from %s\n", who);
    return {refused("unknown command; help lists them")};
}
