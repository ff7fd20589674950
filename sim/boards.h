// Team message boards: one per team 0..4, holding only the last post.
#pragma once

constexpr int BOARD_POST_MAX = 128;

void boards_reset();
int team_post(int tid, const char* text); // always 0
