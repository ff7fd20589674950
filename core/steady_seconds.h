// Seconds on the steady clock as a double: the time base of every deadline
// and age that is counted in seconds (zombies, the class code's patience,
// the teacher's announcement, client statistics).
#pragma once

double steady_seconds();
