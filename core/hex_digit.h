// The value of one hexadecimal digit, for every decoder of hex text: the
// N and S commands' names and texts, percent-escapes in the viewer's paths
// and \u escapes in match files.
#pragma once

// 0 to 15 for '0'..'9', 'a'..'f' and 'A'..'F'; -1 for any other character.
int hex_digit_value(char c);
