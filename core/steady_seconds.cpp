/*
 * Reads the steady clock in fractional seconds; only differences between readings mean anything.
 */
#include "core/steady_seconds.h"

#include <chrono>

double steady_seconds()
{
    using seconds = std::chrono::duration<double>;
    return std::chrono::duration_cast<seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
