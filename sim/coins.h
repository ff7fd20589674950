// Coins move between the bank, the field and the turtles' purses; the coins on
// the field are also kept in a 16 by 16 grid of cell lists, so that the near
// search, which coin_watch runs for every client turtle in every frame, looks
// at nine short lists only. Everything here runs with the world lock held.
#pragma once

constexpr int COIN_BUY_AMOUNT = 10;

struct grid_index {
    int i, j; // may lie outside 0..GRID_CELLS-1 for a point off the field
};
grid_index grid_cell(double x, double y);

struct coin_search {
    int count; // coins within reach
    int id;    // the nearest of them, -1 when none
};
coin_search coin_nearest(int t);

void coins_reset();
int coin_buy(int t);          // 0, or -1 when the bank holds fewer than 10
int coin_drop(int t);         // 0, or -1 (empty purse, no free slot, off the field)
int coin_place_random();      // 0, or -1 when the bank is empty
int coin_pick(int t);         // always 0
void coin_watch();            // once per frame: the coin_near events
