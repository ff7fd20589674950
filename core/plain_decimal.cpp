// Plain decimal numbers (see plain_decimal.h).
#include "core/plain_decimal.h"

#include <cmath>
#include <cstdlib>

bool plain_decimal(const char* text, double& out)
{
    int digits = 0, points = 0;
    for (const char* c = text; *c != '\0'; c++) {
        if (*c == '.')
            points++;
        else if (*c >= '0' && *c <= '9')
            digits++;
        else
            return false;
    }
    const double value = std::strtod(text, nullptr);
    // The empty text and "." get through the loop and fail here for want of a digit; several
    // hundred digits overflow strtod to infinity and are refused too.
    if (digits == 0 || points > 1 || !std::isfinite(value))
        return false;
    out = value;
    return true;
}
