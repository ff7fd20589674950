// The option table and its reader (see options.h). A new option is one entry
// of OPTIONS: its name, the name of its value (or none), its usage text and
// what it does to the settings. The usage is built from the table.
#include "core/options.h"

#include "core/host_header.h"
#include "core/notice.h"
#include "core/plain_decimal.h"
#include "core/settings.h"
#include "core/world.h"

#include <array>
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <arpa/inet.h>
#include <getopt.h>
#include <vector>

namespace {

constexpr int MAX_PORT = 65535;
constexpr int MAX_TICK_RATE = 1000;
constexpr int MAX_MAX_BROWSERS = 1000000; // far past what the descriptors of one process allow
constexpr int MAX_PER_ADDRESS = 1000000;  // past the table's size, any number is as good as none
// The largest value of the uint32_t that settings.seed is cast to.
constexpr unsigned long long MAX_SEED = 4294967295ULL;
constexpr int USAGE_COLUMN = 24;    // where the usage texts start
constexpr int OPTION_TEXT_MAX = 64; // "--name VALUE" of the longest option, and its zero
constexpr int EXIT_USAGE = 2;

// What applying one option led to. Apart from ok, each value ends the scan in read_options:
// exit_now with status 0, the two bad ones through refuse, where bad_port adds the allowed range
// to the message.
enum class applied { ok, bad_value, bad_port, exit_now };

// One row of OPTIONS, read by three functions: print_usage for the texts, entry_named for the
// name, and read_options for the kind of value and the action. The help text carries its own line
// breaks; 56 characters after the 24 of USAGE_COLUMN fill an 80-column terminal.
struct option_entry {
    const char* name;               // given as --name
    const char* value;              // the value's name in the usage; nullptr: none
    const char* help;               // the usage text; lines of at most 56 characters
    applied (*apply)(const char* value);
    bool value_optional = false;    // given only as --name=value; nullptr without it
};

// Only decimal digits, at least one: strtoll and strtod would also take a
// leading blank or sign, and strtod hexadecimal, exponents and "inf".
bool all_digits(const char* text)
{
    if (*text == '\0')
        return false;
    for (const char* c = text; *c != '\0'; c++)
        if (*c < '0' || *c > '9')
            return false;
    return true;
}

// A whole decimal integer from lo to hi, digits only.
bool read_integer(const char* text, long long lo, long long hi, long long& out)
{
    if (!all_digits(text))
        return false;
    // strtoll reports overflow only through errno and leaves it alone on success, so an old error
    // would otherwise look like a failure here. The base is fixed at 10, so "010" is ten, not
    // eight.
    errno = 0;
    const long long v = std::strtoll(text, nullptr, 10);
    if (errno != 0 || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

// The cast loses nothing as long as the caller's hi fits an int. On a bad value the setting keeps
// what it had.
applied to_int(const char* text, long long lo, long long hi, int& out)
{
    long long v = 0;
    if (!read_integer(text, lo, hi, v))
        return applied::bad_value;
    out = static_cast<int>(v);
    return applied::ok;
}

// A plain decimal number of seconds (core/plain_decimal.h).
applied seconds(const char* text, double& out)
{
    return plain_decimal(text, out) ? applied::ok : applied::bad_value;
}

// Seconds that must pass before something happens: more than none.
applied positive_seconds(const char* text, double& out)
{
    double s = 0;
    if (seconds(text, s) != applied::ok || s <= 0)
        return applied::bad_value;
    out = s;
    return applied::ok;
}

// "R,G,B": three whole numbers 0 to 255, as components 0 to 1.
applied color(const char* text, double (&out)[3])
{
    constexpr int MOST_LEVEL = 255;
    constexpr std::size_t LEVEL_TEXT_MAX = 4; // three digits and a zero
    const char* part = text;
    for (int i = 0; i < 3; i++) {
        const char* end = std::strchr(part, ',');
        const std::size_t len = end ? static_cast<std::size_t>(end - part) : std::strlen(part);
        // The first two parts must end at a comma and the third must not, so both "1,2" and
        // "1,2,3,4" are refused. The length limit leaves room in the level buffer for the
        // terminating zero.
        if ((end != nullptr) != (i < 2) || len == 0 || len >= LEVEL_TEXT_MAX)
            return applied::bad_value;
        char level[LEVEL_TEXT_MAX] = {};
        std::memcpy(level, part, len);
        long long v = 0;
        if (!read_integer(level, 0, MOST_LEVEL, v))
            return applied::bad_value;
        // Scaled to the 0 to 1 range: "255,51,0" gives 1, 0.2 and 0.
        out[i] = static_cast<double>(v) / MOST_LEVEL;
        part = end ? end + 1 : part + len;
    }
    return applied::ok;
}

// Up to MAX_TRUSTED_PROXIES dotted IPv4 addresses by commas, or "none".
applied address_list(const char* text, uint32_t (&out)[MAX_TRUSTED_PROXIES], int& count)
{
    // The list given replaces the default one instead of adding to it, and "none" leaves it empty.
    count = 0;
    if (std::strcmp(text, "none") == 0)
        return applied::ok;
    const char* at = text;
    for (;;) {
        const size_t length = std::strcspn(at, ",");
        // Zeroed anew on each pass, because memcpy below brings no terminator. The length check
        // keeps at least one zero after the copied text.
        char dotted[INET_ADDRSTRLEN] = "";
        in_addr address{};
        if (count == MAX_TRUSTED_PROXIES || length >= sizeof dotted)
            return applied::bad_value;
        std::memcpy(dotted, at, length);
        // An empty part is no address, so a trailing comma or two commas in a row are refused
        // here.
        if (inet_pton(AF_INET, dotted, &address) != 1)
            return applied::bad_value;
        out[count++] = ntohl(address.s_addr);
        if (at[length] == '\0')
            return applied::ok;
        at += length + 1;
    }
}

// Turns the plain failure of to_int into bad_port, so that the user is told which numbers a port
// can have. Port 0 is refused, as it would let the system pick one.
applied port(const char* text, int& out)
{
    return to_int(text, 1, MAX_PORT, out) == applied::ok ? applied::ok : applied::bad_port;
}

// Keeps the pointer and copies nothing, so the text must outlive the settings that point at it.
// Strings from main's argv do, as they last as long as the program.
applied non_empty_text(const char* text, const char*& out)
{
    if (*text == '\0')
        return applied::bad_value;
    out = text;
    return applied::ok;
}

// Declared ahead because the help entry of OPTIONS calls it, while its body needs the finished
// table.
void print_usage(FILE* to);
// Set when --tick-rate appears at all, since its value alone cannot tell "--tick-rate 100" from
// the default. The checks at the end of options_parse need to know.
bool tick_rate_given = false;

// What --class sets, where the command line did not set it itself (the
// class code and the teacher's token are made up at start-up when none is
// given). Nothing of these can be given as its default, so a value still
// at its default was not given.
constexpr int CLASS_MAX_LAUNCHES = 3;
constexpr double CLASS_ZOMBIE_TIMEOUT = 120;
// A student runs one program at a time (the turtle module draws all of a
// program's turtles with one connection); two leave room for a second try.
constexpr int CLASS_CLIENTS_PER_ADDRESS = 2;
constexpr double CLASS_IDLE_TIMEOUT = 120;

// Called by options_parse once every option has been applied, so the place of --class on the
// command line does not matter: "--class --max-launches 5" and "--max-launches 5 --class" both end
// with 5. The two switches are set without a test, as no option turns them off.
void class_preset_fill()
{
    settings.locked = true;
    settings.unique_names = true;
    if (settings.max_launches == NO_LIMIT)
        settings.max_launches = CLASS_MAX_LAUNCHES;
    if (settings.zombie_timeout == NEVER)
        settings.zombie_timeout = CLASS_ZOMBIE_TIMEOUT;
    if (settings.max_clients_per_address == NO_LIMIT)
        settings.max_clients_per_address = CLASS_CLIENTS_PER_ADDRESS;
    if (settings.idle_timeout == NEVER)
        settings.idle_timeout = CLASS_IDLE_TIMEOUT;
}

// The array size must equal the number of entries: with too few, the rest would have null names,
// which the loops over the table would read. The actions capture nothing, so each converts to the
// plain function pointer that option_entry holds. Order decides the order of the usage and the
// code getopt returns for an entry, its index plus one.
constexpr std::array<option_entry, 32> OPTIONS = {{
    {"help", nullptr, "print this help and exit",
     [](const char*) { print_usage(stdout); return applied::exit_now; }},
    {"version", nullptr, "print the version and exit",
     [](const char*) {
         std::printf("quorvane %s (built on %s)\n", PROGRAM_VERSION, __DATE__);
         return applied::exit_now;
     }},
    {"headless", nullptr, "run with no window and no X display, drawing offscreen",
     [](const char*) { settings.headless = true; return applied::ok; }},
    {"tick-rate", "N", "with --headless: timer calls a second while an\n"
                       "ordinary turtle lives, 1 to 1000 (default 100);\n"
                       "a tenth of it otherwise",
     [](const char* v) {
         tick_rate_given = true;
         return to_int(v, 1, MAX_TICK_RATE, settings.tick_rate);
     }},
    {"public", nullptr, "start in public mode: clients and browsers on\nother computers are served",
     [](const char*) { settings.public_mode = true; return applied::ok; }},
    {"port", "N", "the turtle clients' TCP port (default 2222)",
     [](const char* v) { return port(v, settings.turtle_port); }},
    {"web-port", "N", "the web viewer's HTTP port (default 2280)",
     [](const char* v) {
         // Records that the port was asked for, even when it is the default number; a replay with
         // a window serves browsers only then.
         settings.web_port_given = true;
         return port(v, settings.web_port);
     }},
    {"script-port", "N", "the port of the viewer's script server (default 2281)",
     [](const char* v) { return port(v, settings.script_port); }},
    {"seed", "N", "seed the random generator with N (0 to 4294967295)\n"
                  "instead of the clock: the same maze and places for\n"
                  "the same commands",
     [](const char* v) {
         long long seed = 0;
         // The upper bound is the top of 32 bits, so the cast below keeps every accepted seed:
         // 4294967295 passes and 4294967296 is refused instead of wrapping to 0.
         if (!read_integer(v, 0, static_cast<long long>(MAX_SEED), seed))
             return applied::bad_value;
         settings.seeded = true;
         settings.seed = static_cast<uint32_t>(seed);
         return applied::ok;
     }},
    {"zombie-timeout", "S", "erase a zombie S seconds after its client left\n"
                            "(fractions allowed; default: never)",
     [](const char* v) { return seconds(v, settings.zombie_timeout); }},
    {"locked", nullptr, "no client may change the field for everybody:\n"
                        "!, ! -, H, C F, C A, R, D, Z, O X and O B answer ERR",
     [](const char*) { settings.locked = true; return applied::ok; }},
    {"max-clients-per-address", "N", "turtle clients connected at once from one\n"
                                     "address (default: any number); past them a\n"
                                     "new one is closed at once",
     [](const char* v) { return to_int(v, 1, MAX_PER_ADDRESS, settings.max_clients_per_address); }},
    {"idle-timeout", "S", "close a turtle client that sends nothing for S\n"
                          "seconds (fractions allowed); its turtle stays as\n"
                          "a zombie (default: never)",
     [](const char* v) { return positive_seconds(v, settings.idle_timeout); }},
    {"background", "R,G,B", "the floor's colour at the start, each 0 to 255\n"
                            "(default 0,0,0: black)",
     [](const char* v) { return color(v, settings.background); }},
    {"max-clients", "N", "turtle clients connected at once, 1 to 30\n"
                         "(default 10); past them a new one is closed at\n"
                         "once",
     [](const char* v) { return to_int(v, 1, MOST_CLIENTS, settings.max_clients); }},
    {"max-browsers", "N", "browser connections open at once, both web ports\n"
                          "together (default 512); past them a new one\n"
                          "gets 503 Service Unavailable",
     [](const char* v) { return to_int(v, 1, MAX_MAX_BROWSERS, settings.max_browsers); }},
    {"max-browsers-per-address", "N", "browser connections open at once from one\n"
                                      "address (default 64); past them 503, as\n"
                                      "past --max-browsers",
     [](const char* v) { return to_int(v, 1, MAX_MAX_BROWSERS, settings.max_browsers_per_address); }},
    {"public-url", "URL", "the address browsers reach the field by, as\n"
                          "http://field.example.org: the viewer page may\n"
                          "build its script address on its host",
     [](const char* v) {
         // The host is taken out only as a check that the URL is http or https and names one; the
         // setting keeps the whole text.
         if (url_host(v).empty())
             return applied::bad_value;
         settings.public_url = v;
         return applied::ok;
     }},
    {"trusted-proxy", "LIST", "the proxies (IPv4 addresses, by commas, or none)\n"
                              "whose requests count by the first address of\n"
                              "their X-Forwarded-For (default 127.0.0.1)",
     [](const char* v) { return address_list(v, settings.trusted_proxies, settings.trusted_proxy_count); }},
    {"record", "FILE", "record every frame into FILE, for --replay",
     [](const char* v) { return non_empty_text(v, settings.record_path); }},
    {"replay", "FILE", "play the recording FILE back instead of a field\n"
                       "(keys: space pause, ] faster, [ slower,\n"
                       ". one frame, r from the start); no client\n"
                       "can connect, and browsers only with --headless\n"
                       "or --web-port",
     [](const char* v) { return non_empty_text(v, settings.replay_path); }},
    {"write-viewer", "DIR", "write the viewer that needs no server into DIR\n"
                            "(index.html plays DIR's recordings:\n"
                            "index.html?replay=FILE) and exit",
     [](const char* v) { return non_empty_text(v, settings.write_viewer_dir); }},
    {"replay-speed", "X", "with --replay: frames at X times 100 a second,\n"
                          "1/16 to 16 (default 1: 100 frames a second\n"
                          "whatever the recorded field's tick rate)",
     [](const char* v) {
         double speed = 0;
         // Read with the parser for seconds, as both are plain decimals. A speed out of range is
         // refused, not moved to the nearest limit, and the setting changes only after both
         // checks.
         if (seconds(v, speed) != applied::ok || speed < MIN_REPLAY_SPEED || speed > MAX_REPLAY_SPEED)
             return applied::bad_value;
         settings.replay_speed = speed;
         return applied::ok;
     }},
    {"max-launches", "N", "robots and drones that one client has on the\n"
                          "field at once, 0 to 30 (default: no limit); they\n"
                          "go when its turtle is erased",
     [](const char* v) { return to_int(v, 0, MAX_TURTLE, settings.max_launches); }},
    {"unique-names", nullptr, "a name that another turtle on the field has\n"
                              "(in any case) answers ERR",
     [](const char*) { settings.unique_names = true; return applied::ok; }},
    {"class-code", "CODE", "a client's first command must be A CODE; until\n"
                           "then it has no turtle",
     [](const char* v) { return non_empty_text(v, settings.class_code); }},
    {"class-code-file", "FILE", "the class code is the first line of FILE",
     [](const char* v) { return non_empty_text(v, settings.class_code_file); }},
    {"lockstep", "MS", "with --headless: no timer; a frame runs as soon as\n"
                       "every client has sent its paced command, each\n"
                       "given MS ms for its turn (default 20)",
     [](const char* v) {
         settings.lockstep = true;
         // Without "=MS" the argument is null and the default turn time stays. This null never
         // reaches a "bad value" message, since that path returns ok.
         return v ? to_int(v, 1, MAX_TURN_TIMEOUT_MS, settings.turn_timeout_ms) : applied::ok;
     },
     true},
    {"control", "PATH", "the control socket for quorvane ctl (default\n"
                        "$XDG_RUNTIME_DIR/quorvane/PORT.sock, else\n"
                        "/run/quorvane/PORT.sock)",
     [](const char* v) { return non_empty_text(v, settings.control_path); }},
    {"web-bind", "ADDR", "serve the two web ports on this IPv4 address\n"
                         "only (default: every address), as 127.0.0.1\n"
                         "behind nginx",
     [](const char* v) {
         in_addr address{};
         if (inet_pton(AF_INET, v, &address) != 1)
             return applied::bad_value;
         // In host byte order, like the trusted proxies.
         settings.web_bind = ntohl(address.s_addr);
         return applied::ok;
     }},
    {"class", nullptr, "a field for a class: --locked --unique-names\n"
                       "--max-launches 3 --zombie-timeout 120\n"
                       "--max-clients-per-address 2 --idle-timeout 120,\n"
                       "a class code and a teacher token made up unless\n"
                       "given; each number can be given otherwise",
     [](const char*) { settings.class_preset = true; return applied::ok; }},
    {"teacher-token-file", "FILE", "the teacher page's token (/teach) is the first\n"
                                   "line of FILE",
     [](const char* v) { return non_empty_text(v, settings.teacher_token_file); }},
}};

// Writes the whole usage from the table: to standard output for --help, to standard error after a
// refusal. The left column shows how a value is given: "--port N" for a required one,
// "--lockstep[=MS]" for an optional one.
void print_usage(FILE* to)
{
    std::fprintf(to, "Usage: quorvane [OPTION]... [WINDOW TOOLKIT OPTION]...\n"
                     "       quorvane match MATCH.json\n"
                     "       quorvane tournament [--slurm [--slurm-args ARGS]] TOURNAMENT.json\n"
                     "       quorvane ctl [--port N | --control PATH] [--json] COMMAND\n"
                     "Quorvane: %s.\n\n", PROGRAM_NOTICE);
    for (const option_entry& o : OPTIONS) {
        char left[OPTION_TEXT_MAX];
        std::snprintf(left, sizeof left, "--%s%s%s%s", o.name, !o.value ? "" : o.value_optional ? "[=" : " ",
                      o.value ? o.value : "", o.value && o.value_optional ? "]" : "");
        // A name too long for its column puts its text on the next line.
        if (std::strlen(left) >= USAGE_COLUMN - 3)
            std::fprintf(to, "  %s\n%*s", left, USAGE_COLUMN, "");
        else
            std::fprintf(to, "  %-*s", USAGE_COLUMN - 2, left);
        // Each line break inside a help text is followed by 24 blanks, which keeps the following
        // lines in the text column.
        for (const char* c = o.help; *c != '\0'; c++) {
            std::fputc(*c, to);
            if (*c == '\n')
                std::fprintf(to, "%*s", USAGE_COLUMN, "");
        }
        std::fputc('\n', to);
    }
    std::fprintf(to, "\nWithout --headless, the window toolkit's own options (such as -display DISPLAY)\n"
                     "are passed to it.\n");
}

// One line saying what is wrong, then the usage; the status for it.
__attribute__((format(printf, 1, 2))) int refuse(const char* format, ...)
{
    // The message comes before the usage, and the status is returned rather than exited with, so
    // callers can write "return refuse(...)".
    std::va_list args;
    va_start(args, format);
    std::fprintf(stderr, "quorvane: ");
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, "\n");
    va_end(args);
    print_usage(stderr);
    return EXIT_USAGE;
}

// The table entry that a "--name" or "--name=value" argument names, with
// getopt's unique abbreviations; nullptr for none or more than one.
const option_entry* entry_named(const char* arg)
{
    const char* name = arg + 2;
    // Only the part before "=" is compared, so "--port=2300" is looked up as "port".
    const size_t length = std::strcspn(name, "=");
    const option_entry* found = nullptr;
    for (const option_entry& o : OPTIONS) {
        if (std::strncmp(o.name, name, length) != 0)
            continue;
        if (std::strlen(o.name) == length)
            return &o;
        // A second name with the same beginning makes the abbreviation ambiguous: "--head" finds
        // headless, but "--lock" fits both locked and lockstep and gives nullptr.
        if (found)
            return nullptr;
        found = &o;
    }
    return found;
}

// Toolkit options such as -display have a single dash, so two dashes mark the program's own; -h is
// the one exception. Plain words are left to the toolkit as well.
bool is_ours(const char* arg)
{
    return std::strncmp(arg, "--", 2) == 0 || std::strcmp(arg, "-h") == 0;
}

// Moves the program's options (with the values given as the next argument)
// into `ours` after argv[0], and the rest to the front of argv; returns how
// many are ours. Everything after a lone "--" is left for the toolkit.
int split_arguments(int& argc, char** argv, char** ours)
{
    int kept = 1, taken = 1;
    ours[0] = argv[0];
    bool ended = false;
    for (int i = 1; i < argc; i++) {
        char* arg = argv[i];
        if (ended || !is_ours(arg)) {
            // The kept arguments are moved down in place. This overwrites nothing unread, because
            // kept never passes i.
            argv[kept++] = arg;
            continue;
        }
        if (std::strcmp(arg, "--") == 0) {
            ended = true;
            continue;
        }
        // read_options gives getopt no short options, so -h is handed on as the long name. The
        // array is static because the pointer to it is used after this function returns.
        static char help_option[] = "--help";
        ours[taken++] = std::strcmp(arg, "-h") == 0 ? help_option : arg;
        const option_entry* o = entry_named(arg);
        // A required value moves along with its option, whatever it looks like: in "--record
        // --headless" the second word is the file name, just as getopt reads it. An optional value
        // is taken only with "=", so in "--lockstep 50" the 50 stays behind in argv.
        if (o && o->value && !o->value_optional && !std::strchr(arg, '=') && i + 1 < argc)
            ours[taken++] = argv[++i];
    }
    // Keeps the rule that argv ends with a null pointer; kept is at most the old argc, so the slot
    // exists.
    argv[kept] = nullptr;
    argc = kept;
    return taken;
}

// Applies the options from left to right and stops at the first that fails or asks to exit. So
// "--help" before a bad option ends with 0, and after one with EXIT_USAGE. Settings applied before
// the stop stay changed.
int read_options(int count, char** ours)
{
    // One element more than the table has, left all zero, which is how getopt_long knows the end
    // of the list.
    std::array<option, OPTIONS.size() + 1> longs{};
    for (size_t k = 0; k < OPTIONS.size(); k++) {
        const option_entry& o = OPTIONS[k];
        const int takes = !o.value ? no_argument : o.value_optional ? optional_argument : required_argument;
        // The codes run from 1 to 32, below the characters ':' (58) and '?' (63) that getopt
        // returns for errors. A table grown to 58 entries would collide with them.
        longs[k] = {o.name, takes, nullptr, static_cast<int>(k) + 1}; // 0 is what getopt reports for an unknown option
    }
    // Silences getopt's own messages, as refuse writes them in this program's form.
    opterr = 0;
    optind = 0; // a full restart of getopt's scan
    for (;;) {
        int index = -1;
        // The leading colon makes getopt return ':' for a missing value instead of '?', so that
        // the two errors get different messages.
        const int c = getopt_long(count, ours, ":", longs.data(), &index);
        if (c == -1)
            return OPTIONS_RUN;
        // For "--headless=1" getopt leaves the option's code in optopt, which leads back to its
        // table entry; for an unknown name optopt is 0.
        if (c == '?' && optopt > 0)
            return refuse("option '--%s' takes no value", OPTIONS[static_cast<size_t>(optopt - 1)].name);
        // getopt has already stepped past the argument it complains about, so that argument is the
        // one before optind.
        if (c == '?')
            return refuse("unknown option '%s'", ours[optind - 1]);
        if (c == ':')
            return refuse("option '%s' needs a value", ours[optind - 1]);
        const option_entry& o = OPTIONS[static_cast<size_t>(c - 1)];
        switch (o.apply(optarg)) {
        case applied::ok:
            break;
        case applied::exit_now:
            return 0;
        case applied::bad_value:
            return refuse("bad value '%s' for --%s", optarg, o.name);
        case applied::bad_port:
            return refuse("bad value '%s' for --%s: a port is a number from 1 to %d", optarg, o.name, MAX_PORT);
        }
    }
}

} // namespace

// Splits the command line, applies the program's options, then checks the combinations, which is
// possible only after all are read because options may come in any order. Returns OPTIONS_RUN to
// go on, or the status to exit with. Afterwards argc and argv hold only the program name and what
// is meant for the window toolkit.
int options_parse(int& argc, char** argv)
{
    tick_rate_given = false;
    // No argument is put into both lists, so argc slots are enough; the extra one stays null and
    // ends the list as argv does.
    std::vector<char*> ours(static_cast<size_t>(argc) + 1, nullptr);
    const int count = split_arguments(argc, argv, ours.data());
    const int status = read_options(count, ours.data());
    if (status != OPTIONS_RUN)
        return status;
    // Without a window nobody reads the arguments left in argv, so the first of them is refused.
    // This also catches "--headless --lockstep 50", where the 50 was not joined with "=".
    if (settings.headless && argc > 1)
        return refuse("unknown option '%s' (there is no window toolkit with --headless)", argv[1]);
    if (!settings.headless && tick_rate_given)
        return refuse("option '--tick-rate' works only with --headless");
    if (settings.record_path && settings.replay_path)
        return refuse("options '--record' and '--replay' do not go together");
    if (settings.class_code && settings.class_code_file)
        return refuse("options '--class-code' and '--class-code-file' do not go together");
    // Told by the value, so "--replay-speed 1" without --replay passes as the default does.
    if (settings.replay_speed != 1 && !settings.replay_path)
        return refuse("option '--replay-speed' works only with --replay");
    if (settings.lockstep && !settings.headless)
        return refuse("option '--lockstep' works only with --headless");
    if (settings.lockstep && (tick_rate_given || settings.replay_path))
        return refuse("option '--lockstep' goes with neither '--tick-rate' nor '--replay'");
    // Comes after the checks, so a command line that is refused never gets the class values.
    if (settings.class_preset)
        class_preset_fill();
    return OPTIONS_RUN;
}
