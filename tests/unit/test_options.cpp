// The command line: the program's options into the settings, the window
// toolkit's options left in argv in order, and the refusals with status 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/options.h"
#include "core/settings.h"

namespace {

// Holds what one run of options_parse leaves behind, apart from the settings themselves. Those are
// global: parse() resets them, runs the parser on a made-up command line and returns this record,
// and the tests then read settings directly. Each further parse() wipes them, so checks on
// settings have to come before the next call, while a record already returned stays valid because
// it owns copies of its strings.
struct parsed {
    int status;
    std::vector<std::string> left;   // argv after the parse
    std::string out, err;
};

parsed parse(std::vector<std::string> args)
{
    // Without this reset an option from an earlier call would still be set, and the tests would
    // depend on their order.
    settings = program_settings{};
    // The parser gets a command line as main does, with the program's name first; callers list
    // only the options.
    args.insert(args.begin(), "quorvane");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not grow or be changed from here on.
    // Because args is a copy, the parser gets writable characters without touching the caller's
    // list.
    for (std::string& a : args)
        argv.push_back(a.data());
    // argv ends with a null pointer, as the language promises to main. It is not counted in argc,
    // which is taken from args.
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    // Capturing has to begin before the call and end after it. Output written outside that span
    // would go to the test's own log instead of the record.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = options_parse(argc, argv.data());
    parsed p{status, {}, testing::internal::GetCapturedStdout(), testing::internal::GetCapturedStderr()};
    // argc now counts only what the parser left in place, so this loop sees the shortened list.
    // The words are copied because args, which they point into, ends with this function.
    for (int i = 0; i < argc; i++)
        p.left.emplace_back(argv[static_cast<size_t>(i)]);
    return p;
}

} // namespace

TEST(options, every_option_sets_its_setting)
{
    // Both ways of giving a value are covered, "--port=2300" and "--web-port 2380". Some values
    // are the largest accepted: 4294967295 is the top of 32 unsigned bits, and 30 clients pass
    // where the refusals below reject 31.
    const parsed p = parse({"--headless", "--tick-rate", "500", "--public", "--port=2300", "--web-port", "2380",
                            "--script-port", "2381", "--seed", "4294967295", "--zombie-timeout", "1.5",
                            "--locked", "--max-browsers", "2000", "--max-clients-per-address", "2",
                            "--idle-timeout", "0.5", "--max-clients", "30", "--background", "255,128,0",
                            "--max-browsers-per-address", "9", "--trusted-proxy", "10.0.0.1,192.0.2.7",
                            "--public-url", "https://field.example.org:8443/x"});
    EXPECT_EQ(p.status, OPTIONS_RUN) << p.err;
    EXPECT_TRUE(settings.headless);
    EXPECT_EQ(settings.tick_rate, 500);
    EXPECT_TRUE(settings.public_mode);
    EXPECT_EQ(settings.turtle_port, 2300);
    EXPECT_EQ(settings.web_port, 2380);
    EXPECT_EQ(settings.script_port, 2381);
    EXPECT_TRUE(settings.seeded);
    EXPECT_EQ(settings.seed, 4294967295u);
    EXPECT_EQ(settings.zombie_timeout, 1.5);
    EXPECT_TRUE(settings.locked);
    EXPECT_EQ(settings.max_browsers, 2000);
    EXPECT_EQ(settings.max_clients_per_address, 2);
    EXPECT_EQ(settings.idle_timeout, 0.5);
    EXPECT_EQ(settings.max_clients, 30);
    EXPECT_EQ(settings.background[0], 1.0);
    // Each colour part from 0 to 255 is divided by 255. The comparison is exact, since the test
    // makes the same division.
    EXPECT_EQ(settings.background[1], 128.0 / 255);
    EXPECT_EQ(settings.background[2], 0.0);
    EXPECT_EQ(settings.max_browsers_per_address, 9);
    // Only the pointer may be checked. The text it leads to belonged to the args of parse(), so
    // reading it here would be reading freed memory.
    EXPECT_NE(settings.public_url, nullptr); // into the parsed argv, gone with it here
    ASSERT_EQ(settings.trusted_proxy_count, 2);
    EXPECT_EQ(settings.trusted_proxies[0], 0x0A000001u);
    EXPECT_EQ(settings.trusted_proxies[1], 0xC0000207u);
    // "none" empties the list, which otherwise starts with one address. This call resets the
    // settings, so it has to stand after the checks on the long command line.
    EXPECT_EQ(parse({"--trusted-proxy", "none"}).status, OPTIONS_RUN);
    EXPECT_EQ(settings.trusted_proxy_count, 0);
    EXPECT_EQ(p.out + p.err, "");
    // Digits may be missing on one side of the point but not on both; a lone "." is among the
    // refusals below.
    for (const char* plain : {"2", ".5", "3."}) {
        EXPECT_EQ(parse({"--zombie-timeout", plain}).status, OPTIONS_RUN) << plain;
        EXPECT_EQ(settings.zombie_timeout, std::stod(plain));
    }
}

// The value is optional, so it must be attached to the option. Taking the next word as well would
// leave it unclear whether that word is a timeout or something else. --headless is in each of
// these command lines because lockstep is refused without it.
TEST(options, lockstep_takes_its_turn_timeout_only_after_an_equals_sign)
{
    EXPECT_EQ(parse({"--headless", "--lockstep"}).status, OPTIONS_RUN);
    EXPECT_TRUE(settings.lockstep);
    EXPECT_EQ(settings.turn_timeout_ms, DEFAULT_TURN_TIMEOUT_MS);
    EXPECT_EQ(parse({"--headless", "--lockstep=250"}).status, OPTIONS_RUN);
    EXPECT_EQ(settings.turn_timeout_ms, 250);
    // A word after the bare option is not its value: here it is left over,
    // which --headless refuses.
    const parsed p = parse({"--headless", "--lockstep", "250"});
    EXPECT_EQ(p.status, 2);
    EXPECT_NE(p.err.find("unknown option '250'"), std::string::npos) << p.err;
    EXPECT_NE(parse({"--help"}).out.find("--lockstep[=MS]"), std::string::npos);
}

// The preset fills in only what the command line did not say. Overwriting its parts when --class
// is met would lose options given before it, so the parser has to take account of which ones were
// given.
TEST(options, class_sets_its_parts_where_their_own_options_did_not)
{
    ASSERT_EQ(parse({"--class"}).status, OPTIONS_RUN);
    EXPECT_TRUE(settings.class_preset && settings.locked && settings.unique_names);
    EXPECT_EQ(settings.max_launches, 3);
    EXPECT_EQ(settings.zombie_timeout, 120);
    EXPECT_EQ(settings.max_clients_per_address, 2);
    EXPECT_EQ(settings.idle_timeout, 120);
    // Before or after it, a part's own option wins.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--max-launches", "0", "--class", "--zombie-timeout", "5", "--idle-timeout", "7",
                                   "--max-clients-per-address", "4"},
          std::vector<std::string>{"--class", "--max-launches", "0", "--zombie-timeout", "5", "--idle-timeout", "7",
                                   "--max-clients-per-address", "4"}}) {
        ASSERT_EQ(parse(args).status, OPTIONS_RUN);
        // Zero is a real choice here and must win over the preset's 3, so it cannot double as the
        // sign that the option was not given.
        EXPECT_EQ(settings.max_launches, 0);
        EXPECT_EQ(settings.zombie_timeout, 5);
        EXPECT_EQ(settings.idle_timeout, 7);
        EXPECT_EQ(settings.max_clients_per_address, 4);
        // No option of its own touched this part, so it still comes from the preset.
        EXPECT_TRUE(settings.locked);
    }
}

TEST(options, none_keep_the_defaults_and_toolkit_options_stay_in_order)
{
    // Single-dash options and their values pass through untouched while --port and its value are
    // taken out between them. The "--" itself is removed, and "--sync" after it is kept without
    // being looked up, although before it an unknown double-dash word is refused.
    const parsed p = parse({"-display", ":3", "--port", "2300", "-geometry", "+0+0", "--", "--sync"});
    EXPECT_EQ(p.status, OPTIONS_RUN) << p.err;
    EXPECT_EQ(p.left, (std::vector<std::string>{"quorvane", "-display", ":3", "-geometry", "+0+0", "--sync"}));
    EXPECT_EQ(settings.turtle_port, 2300);
    // The tick rate is compared with a fresh settings object. Most other defaults are written out
    // as numbers, so changing one of them in the program has to be confirmed here.
    const program_settings defaults;
    EXPECT_EQ(parse({}).status, OPTIONS_RUN);
    EXPECT_FALSE(settings.headless || settings.public_mode || settings.seeded || settings.locked);
    EXPECT_EQ(settings.tick_rate, defaults.tick_rate);
    EXPECT_EQ(settings.web_port, 2280);
    EXPECT_EQ(settings.zombie_timeout, NEVER);
    EXPECT_EQ(settings.max_browsers, 512);
    EXPECT_EQ(settings.max_clients_per_address, NO_LIMIT);
    EXPECT_EQ(settings.idle_timeout, NEVER);
    EXPECT_EQ(settings.max_browsers_per_address, 64);
    ASSERT_EQ(settings.trusted_proxy_count, 1);
    EXPECT_EQ(settings.trusted_proxies[0], 0x7F000001u); // nginx on this computer
    EXPECT_FALSE(settings.lockstep);
    EXPECT_EQ(settings.max_clients, 10);
    EXPECT_EQ(settings.background[0] + settings.background[1] + settings.background[2], 0.0);
}

TEST(options, help_and_version_print_to_stdout_and_end_with_status_0)
{
    for (const char* help : {"--help", "-h"}) {
        // "--bogus" after the help option must cause no complaint: help ends the parse where it
        // stands, with status 0 and nothing on stderr.
        const parsed p = parse({"--port", "2300", help, "--bogus"});
        EXPECT_EQ(p.status, 0) << help;
        EXPECT_EQ(p.err, "");
        // The two names with a line break at the end must have nothing after their N, which holds
        // the help text to a line of their own for them.
        for (const char* name : {"--help", "--version", "--headless", "--tick-rate N", "--public", "--port N",
                                 "--web-port N", "--script-port N", "--seed N", "--zombie-timeout S", "--locked",
                                 "--max-browsers N", "--max-clients-per-address N\n", "--idle-timeout S",
                                 "--max-browsers-per-address N\n", "--trusted-proxy LIST",
                                 "--public-url URL"})
            EXPECT_NE(p.out.find(name), std::string::npos) << name;
    }
    const parsed v = parse({"--version"});
    EXPECT_EQ(v.status, 0);
    // rfind with position 0 can match only at the very start, so this checks how the line begins
    // without searching the rest or fixing what follows the bracket.
    EXPECT_EQ(v.out.rfind(std::string("quorvane ") + QUORVANE_VERSION + " (", 0), 0u) << v.out;
}

TEST(options, unknown_options_and_bad_values_end_with_status_2_and_the_usage)
{
    struct refusal {
        // These are the words after the program's name, which parse() adds.
        std::vector<std::string> args;
        // The complete first line of stderr, line break included, so extra words at its end fail
        // the test as well.
        const char* line;
    };
    // Many rows sit one step outside a range: port 0 and 65536, tick rate 0 and 1001, 31 clients,
    // a turn timeout of 0 and 60001. Others are good values in the wrong company, such as a tick
    // rate without --headless, or a toolkit option with it. Rows about --tick-rate and --lockstep
    // values include --headless so that the value itself is what gets refused.
    const refusal refusals[] = {
        {{"--bogus"}, "quorvane: unknown option '--bogus'\n"},
        {{"--p", "1"}, "quorvane: unknown option '--p'\n"},               // --port or --public?
        {{"--port"}, "quorvane: option '--port' needs a value\n"},
        {{"--port", "0"}, "quorvane: bad value '0' for --port: a port is a number from 1 to 65535\n"},
        {{"--web-port", "65536"}, "quorvane: bad value '65536' for --web-port: a port is a number from 1 to 65535\n"},
        {{"--script-port=22x"}, "quorvane: bad value '22x' for --script-port: a port is a number from 1 to 65535\n"},
        {{"--headless", "--tick-rate", "0"}, "quorvane: bad value '0' for --tick-rate\n"},
        {{"--headless", "--tick-rate", "1001"}, "quorvane: bad value '1001' for --tick-rate\n"},
        {{"--tick-rate", "50"}, "quorvane: option '--tick-rate' works only with --headless\n"},
        {{"--seed", "-1"}, "quorvane: bad value '-1' for --seed\n"},
        {{"--max-clients", "31"}, "quorvane: bad value '31' for --max-clients\n"},
        {{"--background", "255,255"}, "quorvane: bad value '255,255' for --background\n"},
        {{"--background", "0,256,0"}, "quorvane: bad value '0,256,0' for --background\n"},
        {{"--background", "0,0,0,0"}, "quorvane: bad value '0,0,0,0' for --background\n"},
        {{"--background", "1,,2"}, "quorvane: bad value '1,,2' for --background\n"},
        {{"--background", "0.5,0,0"}, "quorvane: bad value '0.5,0,0' for --background\n"},
        {{"--seed", "many"}, "quorvane: bad value 'many' for --seed\n"},
        {{"--zombie-timeout", "-0.5"}, "quorvane: bad value '-0.5' for --zombie-timeout\n"},
        {{"--zombie-timeout", "inf"}, "quorvane: bad value 'inf' for --zombie-timeout\n"},
        // Digits only: no blank, sign, hexadecimal or exponent that the C readers would take.
        {{"--port", " 22"}, "quorvane: bad value ' 22' for --port: a port is a number from 1 to 65535\n"},
        {{"--port", "+22"}, "quorvane: bad value '+22' for --port: a port is a number from 1 to 65535\n"},
        {{"--zombie-timeout", "0x10"}, "quorvane: bad value '0x10' for --zombie-timeout\n"},
        {{"--zombie-timeout", "1e3"}, "quorvane: bad value '1e3' for --zombie-timeout\n"},
        {{"--zombie-timeout", " 1.5"}, "quorvane: bad value ' 1.5' for --zombie-timeout\n"},
        {{"--zombie-timeout", "1.5."}, "quorvane: bad value '1.5.' for --zombie-timeout\n"},
        {{"--zombie-timeout", "."}, "quorvane: bad value '.' for --zombie-timeout\n"},
        {{"--max-browsers", "0"}, "quorvane: bad value '0' for --max-browsers\n"},
        {{"--max-clients-per-address", "0"}, "quorvane: bad value '0' for --max-clients-per-address\n"},
        {{"--idle-timeout", "0"}, "quorvane: bad value '0' for --idle-timeout\n"},
        {{"--idle-timeout", "-1"}, "quorvane: bad value '-1' for --idle-timeout\n"},
        {{"--max-browsers-per-address", "0"}, "quorvane: bad value '0' for --max-browsers-per-address\n"},
        {{"--trusted-proxy", "127.0.0.1,"}, "quorvane: bad value '127.0.0.1,' for --trusted-proxy\n"},
        {{"--trusted-proxy", "::1"}, "quorvane: bad value '::1' for --trusted-proxy\n"},
        {{"--public-url", "field.example.org"}, "quorvane: bad value 'field.example.org' for --public-url\n"},
        {{"--public-url", "http://"}, "quorvane: bad value 'http://' for --public-url\n"},
        {{"--public-url", "http://a b/"}, "quorvane: bad value 'http://a b/' for --public-url\n"},
        {{"--trusted-proxy", "1.1.1.1,2.2.2.2,3.3.3.3,4.4.4.4,5.5.5.5,6.6.6.6,7.7.7.7,8.8.8.8,9.9.9.9"},
         "quorvane: bad value '1.1.1.1,2.2.2.2,3.3.3.3,4.4.4.4,5.5.5.5,6.6.6.6,7.7.7.7,8.8.8.8,9.9.9.9' for "
         "--trusted-proxy\n"},
        {{"--headless", "--lockstep=0"}, "quorvane: bad value '0' for --lockstep\n"},
        {{"--headless", "--lockstep=60001"}, "quorvane: bad value '60001' for --lockstep\n"},
        {{"--lockstep"}, "quorvane: option '--lockstep' works only with --headless\n"},
        {{"--headless", "--lockstep", "--tick-rate", "500"},
         "quorvane: option '--lockstep' goes with neither '--tick-rate' nor '--replay'\n"},
        {{"--headless=yes"}, "quorvane: option '--headless' takes no value\n"},
        {{"--headless", "-display", ":1"},
         "quorvane: unknown option '-display' (there is no window toolkit with --headless)\n"},
    };
    for (const refusal& r : refusals) {
        const parsed p = parse(r.args);
        EXPECT_EQ(p.status, 2) << r.line;
        // The cut is made just after the first line break. If there is none, npos + 1 wraps round
        // to 0 and the empty result fails the comparison.
        EXPECT_EQ(p.err.substr(0, p.err.find('\n') + 1), r.line);
        EXPECT_NE(p.err.find("Usage: quorvane"), std::string::npos) << r.line;
        // Errors and the usage that goes with them belong on stderr; only help and version that
        // were asked for go to stdout.
        EXPECT_EQ(p.out, "");
    }
}
