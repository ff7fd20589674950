// Names in UTF-8 as the window's Latin-1 fonts show them.
#include "core/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8ToLatin1, LettersTheFontHasAndQuestionMarksForTheRest)
{
    struct {
        std::string name;
        std::string shown;
    } cases[] = {
        {"alice", "alice"},
        {"Zo\xC3\xAB", "Zo\xEB"},                 // U+00EB
        {"\xC2\xA0\xC3\xBF", "\xA0\xFF"},         // the first and last letters
        {"\xC2\x85", "?"},                        // U+0085, a control
        {"\xE2\x82\xAC 5", "? 5"},                // the euro sign
        {"\xF0\x9F\x90\xA2!", "?!"},              // a turtle, four bytes
        {"\xC3", "?"},                            // cut short
        {"\xC3\x28", "?("},                       // second byte no continuation
        {"\xC1\xBF", "??"},                       // overlong
        {"\xED\xA0\x80", "???"},                  // a surrogate
        {"a\xFF" "b\x80", "a?b?"},                // bytes that are no UTF-8
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string out(c.name.size() + 1, 'X');
        utf8_to_latin1(c.name, out.data());
        EXPECT_EQ(std::string(out.c_str()), c.shown) << c.name;
    }
}

} // namespace
