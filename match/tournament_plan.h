// What a tournament file asks for: the bots, the format (every pair, groups
// drawn for melees, or one bot against the rest), the meetings per pairing,
// the seed all match seeds come from, how many fields run at once, where the
// results go, and the settings every match gets (the keys of a match file,
// passed on as written and checked as a match file's are). Every fault is
// refused with a message that names the key (and the bot) at fault. Any
// thread, no lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "match/json_reader.h"
#include "match/match_plan.h"
#include "match/tournament_pairings.h"

struct tournament_plan {
    tournament_format format = tournament_format::round_robin;
    int group_size = 4;              // melee: bots per match, 2..4 (the field's teams)
    int challenger = 0;              // gauntlet: the bot that meets all the others
    int rounds = 1;                  // meetings per pairing; draws of groups for a melee
    uint32_t seed = 1;
    int parallel = 1;                // fields at once; defaults to the CPUs this process may use
    bool parallel_given = false;     // on Slurm only a "parallel" given limits the tasks at once
    std::string results;             // the results folder, absolute
    std::vector<bot_plan> bots;      // without teams: a match's seats give them
    json_document match_settings;    // every other key, for each match file
    std::string folder;              // the tournament file's folder, absolute
};

// Reads and checks a tournament file; false with the message in `error`.
bool tournament_plan_read(const std::string& path, tournament_plan& out, std::string& error);

// Checks parsed text; relative paths are taken from `folder`, and the
// results folder defaults to "<stem>-results" there.
bool tournament_plan_parse(const std::string& text, const std::string& folder, const std::string& stem,
                           tournament_plan& out, std::string& error);

// Every match of the tournament in the order they are numbered.
std::vector<seating> tournament_matches(const tournament_plan& t);

// The match file of one match: the settings, one round, the match's seed,
// and its bots in seat order, each on the team of its seat.
std::string tournament_match_file(const tournament_plan& t, const seating& bots, uint32_t seed);
