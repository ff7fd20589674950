// Playing cards laid on the field by command Z: 53 cards (a deck and a joker),
// each off the field or lying at a point, most recently placed on top. The
// display walks card_order from the front to stack them.
#pragma once

void card_place(int n, double x, double y); // n 1..53 lays card n, -53..-1 lifts card -n
void cards_reset();
