// A linear congruential generator with 15-bit output, like the C library's,
// but with state of its own so that tests can seed or replace it.
#include "core/random.h"

#include <cstdint>

namespace {
uint32_t state = 1;
const int* sequence = nullptr;
std::size_t sequence_count = 0;
std::size_t sequence_pos = 0;
} // namespace

void random_seed(unsigned seed)
{
    state = seed;
}

int random_next()
{
    if (sequence) {
        int v = sequence[sequence_pos];
        sequence_pos = (sequence_pos + 1) % sequence_count;
        return v;
    }
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & RANDOM_MAX);
}

double rand01()
{
    return random_next() / 32767.0;
}

void random_use_sequence(const int* values, std::size_t count)
{
    sequence = count ? values : nullptr;
    sequence_count = count;
    sequence_pos = 0;
}
