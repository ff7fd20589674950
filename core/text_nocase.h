// Text comparison without regard to the case of ASCII letters, as the web
// server compares methods and path segments, and everyone turtle names.
#pragma once

#include <cstddef>

// Same length and the same characters.
bool text_equal_nocase(const char* a, const char* b);
// The first n characters agree (a string that ends earlier agrees only with
// one that ends at the same place).
bool prefix_equal_nocase(const char* a, const char* b, std::size_t n);
