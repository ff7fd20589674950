// Who meets whom in a tournament: the list of its matches, each the bots that
// play it in seat order (seat 1 first; a seat is the bot's team and its place
// in the field's slot order), and each match's seed. The same file always
// gives the same list, so a stopped tournament finds its matches again and a
// cluster runs exactly the matches a single machine would. Plain values: any
// thread, no lock.
#pragma once

#include <cstdint>
#include <vector>

enum class tournament_format { round_robin, melee, gauntlet };

// Seats of one match: indices into the tournament's bots.
using seating = std::vector<int>;

// Every pair `rounds` times, one pass over all pairs after the other; in
// each pass the seats alternate, so that over two passes each bot of a pair
// has sat first once.
std::vector<seating> round_robin_pairings(int bots, int rounds);

// Bot `challenger` against each of the others, `rounds` times each, the
// seats alternating from pass to pass.
std::vector<seating> gauntlet_pairings(int bots, int challenger, int rounds);

// `rounds` draws of groups: each draw puts every bot into one of the fewest
// groups of at most `group_size` (their sizes differ by one at most), chosen
// so that the pairs that have met least often meet now; the seats within a
// group are shuffled. Drawn from `seed`, the same for the same seed.
std::vector<seating> melee_groups(int bots, int group_size, int rounds, uint32_t seed);

// The seed of match `index` (from 0) of a tournament seeded `seed`: well
// mixed, so that neighbouring matches do not get neighbouring seeds.
uint32_t match_seed(uint32_t seed, int index);
