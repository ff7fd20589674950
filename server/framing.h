// Line framing: cuts a client's pending bytes into commands ended by a newline
// or ";", interprets each and answers it before the next. Also the word
// splitting the commands share and the hexadecimal text decoding of N and S.
#pragma once

constexpr int COMMAND_SIZE = 512;  // at most 511 characters and a zero
constexpr int DECODED_MAX = 128;   // hex_decode yields at most this many bytes

// Appends received bytes to client `c`'s line and frames them, running at
// most `budget` commands (each one it runs takes one off). Returns how many
// bytes of `data` it used: when the budget runs out, the commands left in the
// line wait there (`backlog`) and the bytes not used wait with the caller,
// both for the next call, which runs the line's first. A command that would
// not fit the line buffer (more than 511 characters) is discarded and
// answered with one "ERR" when its terminator arrives; nothing is written
// past the buffer.
int feed_client_bytes(int c, const char* data, int n, int& budget);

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
