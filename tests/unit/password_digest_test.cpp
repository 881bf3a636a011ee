#include <gtest/gtest.h>

#include <string>

#include "ui/password_digest.h"

namespace ax {
namespace {

// Stored digests must never change, and the Windows build must agree with the
// native one: these values run in both test trees.
TEST(PasswordDigest, KeepsItsFixedValues) {
    std::string everyByte;
    for (int c = 0x21; c < 256; ++c) everyByte += char(c);
    EXPECT_EQ(Digest(""), 271213115);
    EXPECT_EQ(Digest("secret"), 959662910);
    EXPECT_EQ(Digest("Secret"), 1458188147);
    EXPECT_EQ(Digest(everyByte), 887913134);
}

TEST(PasswordDigest, IgnoresSurroundingBlanksAndControlCharacters) {
    EXPECT_EQ(Digest(" \t secret\r\n "), Digest("secret"));
    EXPECT_EQ(Digest("\x01\x1f"), Digest(""));
    EXPECT_NE(Digest("se cret"), Digest("secret"));
}

TEST(PasswordDigest, DependsOnOrderOfCharacters) {
    EXPECT_NE(Digest("ab"), Digest("ba"));
    EXPECT_NE(Digest("a"), Digest("aa"));
}

} // namespace
} // namespace ax
