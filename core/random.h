// The program's one random generator. Every random choice (spawn places, coin
// places, radar noise, autopilot, maze) draws from it, always under the world
// lock, in the order the callers document.
#pragma once

#include <cstddef>

constexpr int RANDOM_MAX = 32767;

void random_seed(unsigned seed);
int random_next();   // 0 .. RANDOM_MAX
double rand01();     // random_next() / 32767.0, in [0, 1]

// Tests: replay a fixed sequence (cycled) instead of the generator; nullptr
// goes back to the generator. The values must lie in 0 .. RANDOM_MAX.
void random_use_sequence(const int* values, std::size_t count);
