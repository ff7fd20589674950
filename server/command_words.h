// What the commands share of their text: the word splitting by the formats
// the commands read, and the hexadecimal text decoding of N and S. Plain
// functions of their arguments, on any thread.
#pragma once

constexpr int COMMAND_SIZE = 512;  // at most 511 characters and a zero
constexpr int DECODED_MAX = 128;   // hex_decode yields at most this many bytes

// Decodes hexadecimal text into at most DECODED_MAX bytes (never a zero
// byte) plus a terminating zero; `out` must hold DECODED_MAX + 1 bytes.
// Returns the number of bytes decoded.
int hex_decode(const char* text, char* out);

// The words of one command as the scanf formats "%s%s...%[^\n]" read them:
// the command word, then `count` words, then the rest of the line (leading
// blanks kept unless `skip_rest_blanks`). Missing words are empty.
struct command_words {
    char word[4][COMMAND_SIZE]; // word[0] is the command word
    char rest[COMMAND_SIZE];
};
void split_words(const char* command, int count, bool skip_rest_blanks, command_words& out);
