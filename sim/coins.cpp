// The coin table, its grid and the bank.
#include "sim/coins.h"

#include "core/world.h"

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
