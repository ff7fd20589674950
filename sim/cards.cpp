// The card table and its stacking order. card_order always holds each slot
// exactly once; its front is the card placed last.
#include "sim/cards.h"

#include "core/world.h"

namespace {
// Moves slot s to the front of the order, shifting the cards above it back.
void raise_to_top(int s)
{
    int p = 0;
    while (p < MAX_CARD - 1 && card_order[p] != s)
        p++;
    for (; p > 0; p--)
        card_order[p] = card_order[p - 1];
    card_order[0] = s;
}
} // namespace

void card_place(int n, double x, double y)
{
    if (n >= 1 && n <= MAX_CARD) {
        card& c = cards[n - 1];
        c.flags |= card_flag::active;
        c.x = x;
        c.y = y;
        raise_to_top(n - 1);
    } else if (n <= -1 && n >= -MAX_CARD) {
        cards[-n - 1].flags &= ~card_flag::active;
    }
}

void cards_reset()
{
    for (int s = 0; s < MAX_CARD; s++) {
        cards[s].flags &= ~card_flag::active;
        card_order[s] = s;
    }
}
