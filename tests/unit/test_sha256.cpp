// SHA-256 against the standard's examples and sha256sum's answers, around
// the lengths where the padding takes a second block.
#include <gtest/gtest.h>

#include <string>

#include "core/sha256.h"

TEST(sha256, matches_the_published_digests)
{
    const struct {
        std::string data;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",  // 56 bytes: the length spills over
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
        // sha256sum's: printf 'python3\0hunter.py\0' | sha256sum, and 63 and 64 x's
        {std::string("python3\0hunter.py\0", 18), "d4bb11959dbec49a4cf7fca762473fa06c63da8f5b6a6b274ba3121c91d4c6d4"},
        {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
        {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sha256_hex(c.data), c.digest) << c.data.size() << " bytes";
}
