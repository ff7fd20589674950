// The three sensors a client reads through command Q: the range sensor straight
// ahead, the proximity sensor (left, front, right) and the radar (bearing and
// team of the first to fifth nearest turtle, with noise). They model the
// turtle as a disc moving along its heading, like the motion tests, and change
// nothing but the found turtle's eyed / radar_found events and the asker's
// eye_target / radar_target. Called by the reply builder under the world lock.
#pragma once

constexpr int RADAR_RANKS = 5;

// Sensor answer codes beyond the probe's turtle kinds (geometry.h).
constexpr int SEEN_WALL = 4;

double wall_free_distance(int t, double r);

struct fan_distances {
    double left, front, right;
};
fan_distances wall_free_fan(int t);

struct range_reading {
    int kind; // 0 nothing, 1 turtle, 2 drone, 3 obstacle, 4 wall
    int team;
};
range_reading range_sensor(int t);

struct proximity_reading {
    int left, front, right; // 1 when blocked
};
proximity_reading proximity_sensor(int t);

struct radar_reading {
    double bearing; // degrees relative to the heading, positive to the left
    int team;
    int status;     // 0, or -1 when there is no such turtle or t is not alive
};
radar_reading radar(int t, int rank);
