/*
 * Tests the text-to-value conversions used when blob values are updated: integers through StrToInt
 * and StrToInt64, dates, dates with times, and Base64. Each test runs a table of good inputs
 * against expected values, then a table of bad inputs against the exact message of the
 * EConvertError caught by convertError. The date and time helpers build expected TDateTime values
 * through the library's own encoders, so a date is only compared with a value those encoders
 * accept.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/Exceptions.h"
#include "engine/Base64.h"
#include "engine/ValueConversion.h"
#include "support/Base64Text.h"

namespace {

// A date that does not encode fails the test here and leaves result at 0.
TDateTime date(int y, int m, int d) {
    TDateTime result = 0;
    EXPECT_TRUE(TryEncodeDate(y, m, d, result));
    return result;
}

TDateTime time(int h, int n, int s) {
    TDateTime result = 0;
    EXPECT_TRUE(TryEncodeTime(h, n, s, 0, result));
    return result;
}

template <typename Fn>
std::string convertError(Fn fn) {
    try {
        fn();
    } catch (const EConvertError& e) {
        return e.Message();
    }
    return "no EConvertError";
}

TEST(UpdateBlobValues, IntegersAcceptSignAndDigitsOnly) {
    EXPECT_EQ(StrToInt("0"), 0);
    EXPECT_EQ(StrToInt("+42"), 42);
    EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
    EXPECT_EQ(StrToInt("2147483647"), INT32_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("007"), 7);
    // "2147483648" is one past INT32_MAX, so StrToInt must reject it although StrToInt64 takes it;
    // the message quotes the input as given, so the empty string yields "\"\" is an invalid
    // integer".
    for (const char* bad : {"", "-", "+", " 1", "1 ", "1.0", "0x10", "1e3", "NULL", "--1", "2147483648"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(convertError([&] { StrToInt(bad); }), "\"" + std::string(bad) + "\" is an invalid integer");
    }
    // One past each end of the 64-bit range must fail the same way.
    EXPECT_EQ(convertError([] { StrToInt64("9223372036854775808"); }), "\"9223372036854775808\" is an invalid integer");
    EXPECT_EQ(convertError([] { StrToInt64("-9223372036854775809"); }),
              "\"-9223372036854775809\" is an invalid integer");
}

TEST(UpdateBlobValues, DatesInBothForms) {
    struct Case {
        const char* text;
        TDateTime expected;
    };
    // clang-format off
    const Case good[] = {
        {"31.12.2024", date(2024, 12, 31)},
        {"2024-12-31", date(2024, 12, 31)},
        {"1.2.2024", date(2024, 2, 1)},
        {" 29 . 02 . 2024 ", date(2024, 2, 29)},
        {"0001-01-01", date(1, 1, 1)},
    };
    // clang-format on
    for (const Case& c : good) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDateValue(c.text), c.expected);
    }
    struct Bad {
        const char* text;
        const char* message;
    };
    // Text that fits neither layout gets "is not a valid date format" with the input quoted, while
    // a well-formed date naming no real day gets "Invalid date": 31 February, 29 February 2023
    // (not a leap year), month 13 and year 0000.
    const Bad bad[] = {
        {"31.02.2024", "Invalid date"},
        {"2023-02-29", "Invalid date"},
        {"2024-13-01", "Invalid date"},
        {"0000-01-01", "Invalid date"},
        {"2024-12-31 10:00", "\"2024-12-31 10:00\" is not a valid date format"},
        {"31/12/2024", "\"31/12/2024\" is not a valid date format"},
        {"2024.12.31", "\"2024.12.31\" is not a valid date format"},
        {"31.12.24", "\"31.12.24\" is not a valid date format"},
        {"31.12", "\"31.12\" is not a valid date format"},
        {"", "\"\" is not a valid date format"},
        {"2024-1a-01", "\"2024-1a-01\" is not a valid date format"},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(convertError([&] { ParseDateValue(c.text); }), c.message);
    }
}

TEST(UpdateBlobValues, DateTimesWithOptionalTime) {
    struct Case {
        const char* text;
        TDateTime expected;
    };
    // The time is optional after the date and may omit seconds, and text with only a time yields
    // that time with no date part added.
    const Case good[] = {
        {"31.12.2024 10:20:30", date(2024, 12, 31) + time(10, 20, 30)},
        {"2024-12-31 10:20:30", date(2024, 12, 31) + time(10, 20, 30)},
        {" 2024-12-31\t10:20 ", date(2024, 12, 31) + time(10, 20, 0)},
        {"2024-12-31", date(2024, 12, 31)},
        {"10:20", time(10, 20, 0)},
    };
    for (const Case& c : good) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDateTimeValue(c.text), c.expected);
    }
    struct Bad {
        const char* text;
        const char* message;
    };
    // Each message names the part that failed: the date layout, the time layout, the value range
    // (24:00), or the whole text when it is empty or blank.
    const Bad bad[] = {
        // A "." anywhere means day first.
        {"2024-12-31 10:20:30.5", "\"2024-12-31 10:20:30.5\" is not a valid date format"},
        {"2024-12-31 10", "\"2024-12-31 10\" is not a valid time format"},
        {"2024-12-31 10:20 PM", "\"2024-12-31 10:20 PM\" is not a valid time format"},
        {"2024-12-31 24:00", "Invalid time"},
        {"31.02.2024 10:00", "Invalid date"},
        {"", "\"\" is not a valid date and time"},
        {"   ", "\"   \" is not a valid date and time"},
    };
    for (const Bad& c : bad) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(convertError([&] { ParseDateTimeValue(c.text); }), c.message);
    }
}

TEST(UpdateBlobValues, Base64Decoding) {
    struct Case {
        std::string text;
        std::optional<std::string> bytes;
    };
    // nullopt marks rejected text. Whitespace is skipped anywhere, even between padding signs, and
    // the rest must come in full groups of four standard-alphabet characters, with padding only at
    // the end.
    const Case cases[] = {
        {"", std::string()},
        {"AQID", std::string("\x01\x02\x03")},
        {"TWE=", std::string("Ma")},
        {"TQ==", std::string("M")},
        {"TWFu", std::string("Man")},
        {"+/+/", std::string("\xfb\xff\xbf")},
        {" TW\r\nFu\tTQ = = \n", std::string("ManM")},
        {"TWF", std::nullopt},
        {"T", std::nullopt},
        {"TWE", std::nullopt},
        {"TWE-", std::nullopt},
        {"TW_u", std::nullopt},
        {"T===", std::nullopt},
        {"====", std::nullopt},
        {"TQ==TWFu", std::nullopt},
        {"TQ=A", std::nullopt},
        {"TWFu\xc3\xa4", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecodeBase64(c.text), c.bytes);
    }
}

TEST(UpdateBlobValues, Base64RoundTripOfEveryByteValue) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    bytes += bytes.substr(0, 2);  // a length of 258 leaves a padded last group
    std::string text = EncodeBase64(bytes);
    // Decoding what EncodeBase64 wrote must give back every byte value unchanged.
    EXPECT_EQ(DecodeBase64(text), bytes);
}

}  // namespace
