// The robot autopilot: once per frame a robot creeps forward, turns away at
// the margin or when blocked, and now and then fires. Called from battle_step
// for alive robots, with the world lock held; drones carry the robot bit too
// but never move.
#pragma once

constexpr double ROBOT_STEP = 0.15;
constexpr double ROBOT_MARGIN = 246.0;
constexpr double ROBOT_FIRE_CHANCE = 0.002;

void robot_step(int t);
