// Firing a bullet: command X, and robots at random (sim/robots.h). The bullet
// then flies in battle_step (sim/battle.h). Runs with the world lock held.
#pragma once

constexpr int SHOT_COST = 1;

// Turtle t fires along its heading. Needs a positive score and costs
// SHOT_COST; ignored while its bullet flies or its blast shows. 0 fired or
// ignored, -1 refused.
int fire(int t);
