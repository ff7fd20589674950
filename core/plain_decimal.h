// A plain decimal number as a person writes it on a command line or in a
// URL: digits with at most one point among them, nothing else (no blank,
// sign, exponent, hexadecimal or "inf", which the C library's readers would
// take). Plain code on the caller's thread.
#pragma once

// False for any other text; otherwise the number in `out`.
bool plain_decimal(const char* text, double& out);
