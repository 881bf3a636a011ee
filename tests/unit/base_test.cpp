/*
 * Checks the shared helpers: half-to-even rounding, MulDiv with its -1 answer for overflow and
 * division by zero, length-prefixed and zero-terminated text fields that throw Error when text
 * does not fit, line splitting on CR LF, LF or CR, and a byte reader that throws rather than read
 * past its end.
 */
#include <gtest/gtest.h>

#include "base/ansi_text.h"
#include "base/byte_io.h"
#include "base/delphi_math.h"
#include "base/error.h"

namespace ax {

TEST(DelphiMath, RoundTakesHalvesToEven) {
    // Exact halves go to the even neighbour whatever the sign, so 2.5 gives 2 and -1.5 gives -2,
    // while 2.4999 and 2.5001 round as usual to 2 and 3.
    const std::pair<double, int64_t> cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0}, {-1.5, -2},
                                                {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {-2.6, -3}};
    for (auto [value, expected] : cases) EXPECT_EQ(RoundHalfEven(value), expected) << value;
}

TEST(DelphiMath, MulDivRoundsToNearestAndReportsOverflow) {
    struct Case {
        // Unlike RoundHalfEven, halves here go away from zero: 1*1/2 gives 1, -1*1/2 gives -1 and
        // 1*-3/2 gives -2. A divisor of 0 and a result past 32 bits (INT32_MAX*2) both give -1,
        // while the product is kept wide enough that INT32_MAX*100/100 comes back whole.
        int32_t a, b, c, expected;
    } cases[] = {
        {100, 1, 3, 33},
        {100, 2, 3, 67},
        {1, 1, 2, 1},
        {-1, 1, 2, -1},
        {1, -3, 2, -2},
        {100, 5, 0, -1},
        {100, 0, 0, -1},
        {INT32_MAX, 2, 1, -1},
        {100, 65536, 131072, 50},         // a 64-bit product
        {INT32_MAX, 100, 100, INT32_MAX}, // product past 32 bits, result fits
    };
    for (auto c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(AnsiText, ShortStringClampsLengthToField) {
    // The length byte 200 claims more than the three bytes after it, so reading clamps to "abc";
    // writing four characters into the same field throws instead of truncating.
    uint8_t field[4] = {200, 'a', 'b', 'c'};
    EXPECT_EQ(ReadShortString(field), "abc");
    WriteShortString(field, "xyz");
    EXPECT_EQ(ReadShortString(field), "xyz");
    EXPECT_THROW(WriteShortString(field, "wxyz"), Error);
}

TEST(AnsiText, ZeroTerminatedFieldUsesAllBytesWithoutZero) {
    // A text as long as the field is stored with no terminator and still reads back whole; one
    // byte more throws.
    uint8_t field[3] = {'a', 0, 'b'};
    EXPECT_EQ(ReadZeroTerminated(field), "a");
    WriteZeroTerminated(field, "abc");
    EXPECT_EQ(ReadZeroTerminated(field), "abc");
    EXPECT_THROW(WriteZeroTerminated(field, "abcd"), Error);
}

// CR LF is one break but LF then CR is two, leaving an empty line between; a final break adds no
// empty line, and empty text gives no lines.
TEST(AnsiText, LinesEndWithCrLfLfOrCr) {
    using Lines = std::vector<std::string_view>;
    struct Case {
        std::string_view text;
        Lines lines;
    } cases[] = {
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"\n\r\n\r", {"", "", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(ByteReader, RefusesToReadPastTheEnd) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5};
    ByteReader r(bytes, "record");
    // Values are read little-endian. The U16 with one byte left throws without using that byte,
    // since the U8 after it still returns 5.
    EXPECT_EQ(r.U32(), 0x04030201u);
    EXPECT_THROW(r.U16(), Error);
    EXPECT_EQ(r.U8(), 5);
}

} // namespace ax
