// Secrets of a class: the class code that students send before they get a
// turtle, and the teacher's token for the teacher page. Made from the
// kernel's random bytes (never from the field's seeded generator, which a
// test or a match makes predictable), read from a file, and compared in
// constant time so that the time of a refusal tells nothing of the secret.
#pragma once

#include <string>
#include <string_view>

constexpr std::size_t SECRET_MAX = 128; // bytes of a secret given in a file or option

// `groups` groups of four symbols joined by '-', each symbol from an alphabet
// of 32 letters and digits that are easy to read aloud and to type (no 0, 1,
// l, o): 20 bits a group. Empty when the kernel gives no random bytes.
std::string secret_make(int groups);

// Whether `given` is `secret`, in a time that depends on their lengths only.
bool secret_equal(std::string_view given, std::string_view secret);

// A secret as an option or the first line of a file gives it: printable
// ASCII without blanks or ';' (a turtle command ends at ';'), 1 to
// SECRET_MAX bytes. False with the reason in `error`.
bool secret_valid(std::string_view text, std::string& error);

// The first line of file `path`, without its line end, checked as above.
bool secret_from_file(const char* path, std::string& out, std::string& error);
