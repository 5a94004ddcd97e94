/*
 * Checks the ASCII case-insensitive text helpers, and the encoding and decoding of calendar dates
 * and times, whose day zero is 30 December 1899.
 */
#include <gtest/gtest.h>

#include "common/DateTime.h"
#include "common/TextCase.h"

TEST(TextCase, AsciiComparisons) {
    EXPECT_EQ(UpperCase("set term ^ ;"), "SET TERM ^ ;");
    EXPECT_TRUE(SameText("Commit Work", "COMMIT WORK"));
    EXPECT_TRUE(StartsText("update_blob T", "UPDATE_BLOB"));
    EXPECT_FALSE(StartsText("upd", "UPDATE_BLOB"));
    EXPECT_TRUE(EndsText("x{$endif}", "{$ENDIF}"));
    EXPECT_FALSE(EndsText("}", "{$ENDIF}"));
    // Trim removes control bytes such as \x01 at both ends as well as whitespace, and keeps the
    // inner space.
    EXPECT_EQ(Trim(" \t\r\nab c\x01 "), "ab c");
}

TEST(DateTime, EncodesAndDecodesCalendarDates) {
    TDateTime d = 0;
    ASSERT_TRUE(TryEncodeDate(1899, 12, 30, d));
    EXPECT_EQ(d, 0.0);
    ASSERT_TRUE(TryEncodeDate(2024, 2, 29, d));
    // 2023 is not a leap year, so 29 February is refused; 31 February is refused in any year.
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, d));
    EXPECT_FALSE(TryEncodeDate(2024, 2, 31, d));
    TDateTime t = 0;
    ASSERT_TRUE(TryEncodeDate(2024, 12, 31, d));
    ASSERT_TRUE(TryEncodeTime(10, 20, 30, 0, t));
    DateTimeParts p = DecodeDateTime(d + t);
    EXPECT_EQ(p.year, 2024);
    EXPECT_EQ(p.month, 12);
    EXPECT_EQ(p.day, 31);
    EXPECT_EQ(p.hour, 10);
    EXPECT_EQ(p.minute, 20);
    EXPECT_EQ(p.second, 30);
    EXPECT_EQ(p.fraction, 0);
}
