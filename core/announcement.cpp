/*
 * Keeps one line of text and the time it expires; expiry is checked only on reading, so old text
 * stays in the buffer.
 */
#include "core/announcement.h"

#include "core/utf8.h"

#include <cstring>

namespace {
char text_shown[ANNOUNCEMENT_SIZE] = "";
double shown_until = 0;
} // namespace

void announcement_set(std::string_view text, double now)
{
    std::size_t n = 0;
    // Whole characters only: a cut sequence would show as a stray byte.
    while (n < text.size()) {
        const std::size_t step = utf8_sequence_length(text, n);
        // A step of zero would keep n in place forever, so it counts as one byte.
        const std::size_t length = step > 0 ? step : 1;
        if (n + length > ANNOUNCEMENT_SIZE - 1)
            break;
        n += length;
    }
    std::memcpy(text_shown, text.data(), n);
    text_shown[n] = '\0';
    // Empty text takes the current announcement down.
    shown_until = n > 0 ? now + ANNOUNCEMENT_SECONDS : 0;
}

const char* announcement_shown(double now)
{
    return now < shown_until ? text_shown : "";
}
