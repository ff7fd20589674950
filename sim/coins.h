// Coins move between the bank, the field and the turtles' purses; the coins on
// the field are also kept in a 16 by 16 grid of cell lists for near searches.
#pragma once

void coins_reset();
