// SHA-256 (FIPS 180-4), for fingerprints that anyone can check with the
// system's sha256sum: a match's results name each bot's command line by it.
// Plain code on the caller's thread.
#pragma once

#include <string>
#include <string_view>

// The digest of `data` as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view data);
