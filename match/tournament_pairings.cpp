// The tournament's matches (see tournament_pairings.h). The draws use a
// generator whose every output the C++ standard fixes (mt19937) and no
// library distribution, whose results may differ between libraries: the same
// seed must give the same groups on every machine.
#include "match/tournament_pairings.h"

#include <algorithm>
#include <random>

namespace {

// Swaps tried from random starting draws before the best is kept.
constexpr int DRAW_STARTS = 24;
// Random swaps tried per draw when the draws are evened out together.
constexpr long EVENING_SWAPS = 4000;

// A whole number below `n` from the generator (n is small: the bias of the
// remainder is negligible).
int below(std::mt19937& rng, size_t n)
{
    return static_cast<int>(rng() % n);
}

template <typename T> void shuffle(std::vector<T>& items, std::mt19937& rng)
{
    for (size_t i = items.size(); i > 1; i--)
        std::swap(items[i - 1], items[static_cast<size_t>(below(rng, i))]);
}

// How often each two bots have shared a group so far.
class meetings {
public:
    explicit meetings(int bots) : n(static_cast<size_t>(bots)), counts(n * n, 0) {}

    int of(int a, int b) const { return counts[static_cast<size_t>(a) * n + static_cast<size_t>(b)]; }

    void add(const seating& group, int by = 1)
    {
        for (const int a : group)
            for (const int b : group)
                if (a != b)
                    counts[static_cast<size_t>(a) * n + static_cast<size_t>(b)] += by;
    }

    // How much the sum of the squared counts changes when a (of `group`)
    // and b (of `other`) change places: a group's own pairs met once more
    // each, so the sum is least when the counts are equal.
    long swap_change(const seating& group, int a, const seating& other, int b) const
    {
        long change = 0;
        for (const int x : group)
            if (x != a)
                change += 2 * (of(b, x) - of(a, x)) + 2;
        for (const int y : other)
            if (y != b)
                change += 2 * (of(a, y) - of(b, y)) + 2;
        return change;
    }

    void swap(seating& group, int& a, seating& other, int& b)
    {
        add(group, -1);
        add(other, -1);
        std::swap(a, b);
        add(group, 1);
        add(other, 1);
    }

    // What a group costs: the earlier meetings of its pairs.
    long cost(const seating& group) const
    {
        long sum = 0;
        for (size_t i = 0; i < group.size(); i++)
            for (size_t j = i + 1; j < group.size(); j++)
                sum += of(group[i], group[j]);
        return sum;
    }

private:
    size_t n;
    std::vector<int> counts;
};

// Groups of a draw, dealt from a shuffled list, then improved by swapping
// two bots of different groups while a swap lowers the cost.
std::vector<seating> one_draw(const meetings& met, std::vector<int> order, int group_size, std::mt19937& rng,
                               long& total)
{
    const size_t groups = (order.size() + static_cast<size_t>(group_size) - 1) / static_cast<size_t>(group_size);
    shuffle(order, rng);
    std::vector<seating> draw(groups);
    for (size_t i = 0; i < order.size(); i++)
        draw[i % groups].push_back(order[i]);
    for (bool better = true; better;) {
        better = false;
        for (size_t g = 0; g < draw.size(); g++)
            for (size_t h = g + 1; h < draw.size(); h++)
                for (int& a : draw[g])
                    for (int& b : draw[h]) {
                        const long before = met.cost(draw[g]) + met.cost(draw[h]);
                        std::swap(a, b);
                        if (met.cost(draw[g]) + met.cost(draw[h]) < before) {
                            better = true;
                        } else {
                            std::swap(a, b);
                        }
                    }
    }
    total = 0;
    for (const seating& group : draw)
        total += met.cost(group);
    return draw;
}

// The bots of a draw: all of them, but for pairs of an odd number of bots,
// where one bot sits the draw out (one that has sat out least, picked at random
// among those).
std::vector<int> players_of_draw(int bots, int group_size, std::vector<int>& sat_out, std::mt19937& rng)
{
    std::vector<int> playing;
    for (int b = 0; b < bots; b++)
        playing.push_back(b);
    if (group_size > 2 || bots % 2 == 0)
        return playing;
    const int fewest = *std::min_element(sat_out.begin(), sat_out.end());
    std::vector<int> may_sit;
    for (int b = 0; b < bots; b++)
        if (sat_out[static_cast<size_t>(b)] == fewest)
            may_sit.push_back(b);
    const int sitter = may_sit[static_cast<size_t>(below(rng, may_sit.size()))];
    sat_out[static_cast<size_t>(sitter)]++;
    playing.erase(playing.begin() + sitter);
    return playing;
}

// Every draw's groups are improved together, since a draw chosen alone
// cannot see the draws after it: two bots of one draw, picked at random,
// change groups whenever that leaves the meetings over the whole tournament
// no less even. Taking the swaps that change nothing too lets the search walk
// on where no single swap would help. `met` holds every draw's meetings.
void even_out(std::vector<std::vector<seating>>& draws, meetings& met, std::mt19937& rng)
{
    const long tries = EVENING_SWAPS * static_cast<long>(draws.size());
    for (long t = 0; t < tries; t++) {
        std::vector<seating>& draw = draws[static_cast<size_t>(below(rng, draws.size()))];
        if (draw.size() < 2)
            return;
        const size_t g = static_cast<size_t>(below(rng, draw.size()));
        const size_t h = (g + 1 + static_cast<size_t>(below(rng, draw.size() - 1))) % draw.size();
        int& a = draw[g][static_cast<size_t>(below(rng, draw[g].size()))];
        int& b = draw[h][static_cast<size_t>(below(rng, draw[h].size()))];
        if (met.swap_change(draw[g], a, draw[h], b) <= 0)
            met.swap(draw[g], a, draw[h], b);
    }
}

} // namespace

std::vector<seating> round_robin_pairings(int bots, int rounds)
{
    std::vector<seating> matches;
    for (int r = 0; r < rounds; r++)
        for (int a = 0; a < bots; a++)
            for (int b = a + 1; b < bots; b++) {
                // In a pass, a bot sits first against half of the others.
                const bool swapped = (a + b + r) % 2 == 1;
                matches.push_back(swapped ? seating{b, a} : seating{a, b});
            }
    return matches;
}

std::vector<seating> gauntlet_pairings(int bots, int challenger, int rounds)
{
    std::vector<seating> matches;
    for (int r = 0; r < rounds; r++)
        for (int other = 0; other < bots; other++)
            if (other != challenger)
                matches.push_back(r % 2 == 0 ? seating{challenger, other} : seating{other, challenger});
    return matches;
}

std::vector<seating> melee_groups(int bots, int group_size, int rounds, uint32_t seed)
{
    std::mt19937 rng(seed);
    meetings met(bots);
    std::vector<std::vector<seating>> draws;
    std::vector<int> sat_out(static_cast<size_t>(bots), 0);
    for (int r = 0; r < rounds; r++) {
        const std::vector<int> playing = players_of_draw(bots, group_size, sat_out, rng);
        std::vector<seating> best;
        long best_cost = 0;
        for (int start = 0; start < DRAW_STARTS; start++) {
            long cost = 0;
            std::vector<seating> draw = one_draw(met, playing, group_size, rng, cost);
            if (best.empty() || cost < best_cost) {
                best = std::move(draw);
                best_cost = cost;
            }
        }
        for (const seating& group : best)
            met.add(group);
        draws.push_back(std::move(best));
    }
    even_out(draws, met, rng);
    std::vector<seating> matches;
    for (std::vector<seating>& draw : draws)
        for (seating& group : draw) {
            shuffle(group, rng);
            matches.push_back(group);
        }
    return matches;
}

uint32_t match_seed(uint32_t seed, int index)
{
    // splitmix64's finaliser over the tournament's seed and the match's index.
    uint64_t z = (uint64_t(seed) << 32 | static_cast<uint32_t>(index)) + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}
