// TrueSkill ratings for matches of two or more, each player on a side of its
// own: every skill is a normal distribution (mean mu, deviation sigma), and a
// match's places move the means and shrink the deviations by the published
// factor graph, solved by expectation propagation along the chain of places
// (exact for two players; iterated until it settles for more). Plain
// arithmetic, no state: any thread, no lock.
#pragma once

#include <vector>

struct skill {
    double mu = 25;
    double sigma = 25.0 / 3;
};

// The model's constants; the defaults are the published ones.
struct trueskill_model {
    double beta = 25.0 / 6;            // the spread of one match's performance
    double tau = 25.0 / 300;           // how much a skill may drift between matches
    double draw_probability = 0.10;    // of two equal players
};

// Rates one match: `places[i]` is player i's place (1 first; equal places are
// a draw between them). `players` and `places` have the same size, two or more.
void trueskill_rate(std::vector<skill>& players, const std::vector<int>& places, const trueskill_model& model = {});
