// The coin table, its grid and the bank. Every count is conserved: a coin is
// in the bank, in one purse or on the field (a purse is lost only when its
// turtle is re-initialised). The ord values of the coins on the field stay a
// permutation of 0..n-1, oldest first, so the display can stack them.
#include "sim/coins.h"

#include <cmath>

#include "core/random.h"
#include "core/world.h"

namespace {
constexpr double COIN_REACH_SQ = 400.0;   // a coin is near below 20 units
constexpr double COIN_THROW_SPAN = 492.0; // random coins land in [-246, 246]

// How far off the field a coordinate still gets its own cell number. Beyond
// it no cell of the grid is a neighbour, and a turtle driven far away (walls
// not solid) must not overflow the conversion to int.
constexpr double CELL_MARGIN = 2 * GRID_CELL_SIZE;

int cell_of(double v)
{
    // The field's far edge (v == 256) still belongs to the last cell.
    if (v == field_max)
        return GRID_CELLS - 1;
    v = std::fmax(field_min - CELL_MARGIN, std::fmin(v, field_max + CELL_MARGIN));
    return static_cast<int>(std::trunc((v - field_min) / GRID_CELL_SIZE));
}

bool inside_field(double x, double y)
{
    return x >= field_min && x <= field_max && y >= field_min && y <= field_max;
}

int& cell_head(grid_index g) { return coin_grid[g.j * GRID_CELLS + g.i]; }

int highest_ord()
{
    int m = -1;
    for (int k = 0; k < coin_count; k++)
        if ((coins[k].flags & coin_flag::active) && coins[k].ord > m)
            m = coins[k].ord;
    return m;
}

// Puts coin `k` on the field at (x, y), on top of the others, at the tail of its cell.
void lay_coin(int k, double x, double y)
{
    coin& c = coins[k];
    c.ord = highest_ord() + 1;
    c.flags |= coin_flag::active;
    c.x = x;
    c.y = y;
    c.next = -1;
    int* link = &cell_head(grid_cell(x, y));
    while (*link >= 0)
        link = &coins[*link].next;
    *link = k;
}

void unlink_coin(int k)
{
    int* link = &cell_head(grid_cell(coins[k].x, coins[k].y));
    while (*link >= 0 && *link != k)
        link = &coins[*link].next;
    if (*link == k)
        *link = coins[k].next;
    coins[k].next = -1;
}

int lowest_inactive(int below)
{
    for (int k = 0; k < below; k++)
        if (!(coins[k].flags & coin_flag::active))
            return k;
    return -1;
}
} // namespace

grid_index grid_cell(double x, double y)
{
    return {cell_of(x), cell_of(y)};
}

void coins_reset()
{
    coin_grid.fill(-1);
    for (int i = 0; i < MAX_COIN; i++)
        coins[i] = coin{i, coins[i].x, coins[i].y, -1, -1, 0};
    for (turtle& t : turtles)
        t.ncoin = 0;
    coin_bank = MAX_COIN;
    coin_count = 0;
}

int coin_buy(int t)
{
    if (coin_bank < COIN_BUY_AMOUNT)
        return -1;
    coin_bank -= COIN_BUY_AMOUNT;
    turtles[t].ncoin += COIN_BUY_AMOUNT;
    return 0;
}

int coin_drop(int t)
{
    turtle& tu = turtles[t];
    if (tu.ncoin <= 0)
        return -1;
    // Off the field (walls not solid) there is no grid cell to hold the coin.
    if (!inside_field(tu.x(), tu.y()))
        return -1;
    int k = lowest_inactive(coin_count);
    if (k < 0) {
        if (coin_count >= MAX_COIN)
            return -1;
        k = coin_count++;
    }
    lay_coin(k, tu.x(), tu.y());
    tu.ncoin -= 1;
    return 0;
}

int coin_place_random()
{
    if (coin_bank < 1)
        return -1;
    int k = lowest_inactive(MAX_COIN);
    if (k < 0)
        return 0;
    double x = (rand01() - 0.5) * COIN_THROW_SPAN;
    double y = (rand01() - 0.5) * COIN_THROW_SPAN;
    if (k >= coin_count)
        coin_count = k + 1;
    lay_coin(k, x, y);
    coin_bank -= 1;
    return 0;
}

coin_search coin_nearest(int t)
{
    const turtle& tu = turtles[t];
    grid_index c = grid_cell(tu.x(), tu.y());
    coin_search found = {0, -1};
    double best = FAR_AWAY;
    for (int j = c.j - 1; j <= c.j + 1; j++) {
        for (int i = c.i - 1; i <= c.i + 1; i++) {
            if (i < 0 || i >= GRID_CELLS || j < 0 || j >= GRID_CELLS)
                continue;
            for (int k = cell_head({i, j}); k >= 0; k = coins[k].next) {
                double dx = coins[k].x - tu.x(), dy = coins[k].y - tu.y();
                double d2 = dx * dx + dy * dy;
                if (d2 >= COIN_REACH_SQ)
                    continue;
                found.count++;
                if (d2 < best) {
                    best = d2;
                    found.id = coins[k].id;
                }
            }
        }
    }
    return found;
}

int coin_pick(int t)
{
    // A ghost finds no coins: it could take them unseen.
    if (turtles[t].has(flag::ghost))
        return 0;
    int k = coin_nearest(t).id;
    if (k < 0)
        return 0;
    int o = coins[k].ord;
    coins[k].flags &= ~coin_flag::active;
    coins[k].ord = -1;
    unlink_coin(k);
    turtles[t].ncoin += 1;
    for (int i = 0; i < coin_count; i++)
        if ((coins[i].flags & coin_flag::active) && coins[i].ord > o)
            coins[i].ord -= 1;
    return 0;
}

void coin_watch()
{
    constexpr uint32_t not_watched = flag::zombie | flag::robot | flag::obstacle | flag::drone | flag::ghost;
    for (int t = 0; t < MAX_TURTLE; t++) {
        turtle& tu = turtles[t];
        if (!tu.has(flag::alive) || tu.has(not_watched))
            continue;
        if (coin_nearest(t).count == 0) {
            tu.flags &= ~flag::coin_latch;
        } else if (!tu.has(flag::coin_latch)) {
            tu.flags |= flag::coin_latch;
            tu.events |= event::coin_near;
        }
    }
}
