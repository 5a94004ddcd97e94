// Text forms of values at their edges, without a database.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "db/ValueFormat.h"

namespace {

// The value is raw times ten to the power of scale: -50 at -2 is "-0.50" and 5 at -4 is "0.0005";
// INT64_MIN at -4 keeps its sign and every digit.
TEST(ValueFormat, ScaledIntegersKeepSignAndDecimals) {
    struct {
        int64_t raw;
        int scale;
        const char* text;
    } cases[] = {
        {-50, -2, "-0.50"},
        {5, -4, "0.0005"},
        {0, -2, "0.00"},
        {123, 0, "123"},
        {INT64_MIN, -4, "-922337203685477.5808"},
        {INT64_MAX, -18, "9.223372036854775807"},
    };
    for (const auto& c : cases) EXPECT_EQ(vesk::db::formatScaled(c.raw, c.scale), c.text);
}

// Each float gets the fewest digits that read back to the same value: 0.1f gives "0.1", not its
// longer double form; -0 keeps its sign.
TEST(ValueFormat, FloatsAreShortestThatReadBack) {
    EXPECT_EQ(vesk::db::formatFloat(0.1f), "0.1");
    EXPECT_EQ(vesk::db::formatDouble(0.1), "0.1");
    EXPECT_EQ(vesk::db::formatDouble(1.0 / 3), "0.3333333333333333");
    EXPECT_EQ(vesk::db::formatDouble(-0.0), "-0");
    EXPECT_EQ(vesk::db::formatDouble(std::numeric_limits<double>::infinity()), "inf");
}

TEST(ValueFormat, DatesAndTimes) {
    // Dates are day numbers from 1858-11-17, so day 15018 is 1899-12-30.
    EXPECT_EQ(vesk::db::formatDate(0), "1858-11-17");
    EXPECT_EQ(vesk::db::formatDate(15018), "1899-12-30");
    // Times are counted in ten-thousandths of a second: 863999999 is 86399.9999 seconds and 10 is
    // 0.0010 seconds.
    EXPECT_EQ(vesk::db::formatTime(0), "00:00:00");
    EXPECT_EQ(vesk::db::formatTime(863999999), "23:59:59.9999");
    EXPECT_EQ(vesk::db::formatTime(10), "00:00:00.0010");
    // Width is counted in characters: "é" is two bytes, yet "é" and two spaces make three
    // characters.
    EXPECT_EQ(vesk::db::padToChars("é     ", 3), "é  ");
    EXPECT_EQ(vesk::db::padToChars("abc", 3), "abc");
}

}  // namespace
