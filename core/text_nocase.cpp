// Case-blind comparisons; only ASCII letters fold, so the result never
// depends on the locale.
#include "core/text_nocase.h"

namespace {
char fold(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

bool prefix_equal_nocase(const char* a, const char* b, std::size_t n)
{
    for (std::size_t i = 0; i < n; i++) {
        if (fold(a[i]) != fold(b[i]))
            return false;
        if (a[i] == '\0')
            return true;
    }
    return true;
}

bool text_equal_nocase(const char* a, const char* b)
{
    for (std::size_t i = 0;; i++) {
        if (fold(a[i]) != fold(b[i]))
            return false;
        if (a[i] == '\0')
            return true;
    }
}
