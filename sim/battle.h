// Bullets, hits, scores and death. A turtle fires with command X (robots at
// random); each frame battle_step flies its bullet, resolves a hit, counts
// down dying and the blast, and steps a robot, noting in the frame's scene
// what it draws as it goes. Runs with the world lock held.
#pragma once

#include "sim/frame_scene.h"

constexpr double BULLET_SPEED = 2.0;
constexpr int HIT_REWARD = 11;
constexpr int HIT_DAMAGE = 30;
constexpr double DRONE_REWARD_RANGE = 40.0;
constexpr int DYING_FRAMES = 50;
constexpr int BLAST_FRAMES = 25;
constexpr int EXPLOSION_UNTIL = 35; // the explosion shows while ttl is above this

// Told of every bullet that hits a turtle other than an obstacle, as the hit
// is resolved (a match counts the hits of each bot); null: nobody listens.
extern void (*hit_watch)(int shooter, int victim);
// Turtle t's part of the frame, with what it draws in `drawn` (no parts when
// nothing). A client's turtle that finishes dying is counted in
// turtles_ended, so the server closes its connection.
void battle_step(int t, scene_step& drawn);
