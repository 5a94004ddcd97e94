/*
 * Converts between the server's encodings of values and text or TDateTime: scaled integers,
 * floating values, dates counted in days, times in units of 1/10000 second, bytes as hex, and text
 * padded to a count of UTF-8 characters. Dates shift by kIscDateOffset between the server's day
 * count and TDateTime's.
 */
#include "db/ValueFormat.h"

#include <charconv>
#include <cstdio>

#include "common/Exceptions.h"

namespace vesk::db {

namespace {
// Days from 17 November 1858 (the server's day 0) to 30 December 1899 (TDateTime's).
constexpr int32_t kIscDateOffset = 15018;
}  // namespace

std::string formatScaled(int64_t raw, int scale) {
    if (scale >= 0) {
        std::string text = std::to_string(raw);
        // A positive scale appends zeros, but zero stays "0": raw 12 with scale 2 gives "1200".
        if (raw != 0) text.append(static_cast<size_t>(scale), '0');
        return text;
    }
    const bool negative = raw < 0;
    // Unsigned magnitude, so that the smallest int64 does not overflow.
    uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(raw) : static_cast<uint64_t>(raw);
    std::string digits = std::to_string(magnitude);
    const size_t decimals = static_cast<size_t>(-scale);
    // Example: raw -5 with scale -3 pads "5" to "0005", inserts the point to give "0.005" and
    // returns "-0.005".
    if (digits.size() <= decimals) digits.insert(0, decimals - digits.size() + 1, '0');
    digits.insert(digits.size() - decimals, 1, '.');
    return negative ? "-" + digits : digits;
}

std::string formatDouble(double value) {
    char buffer[64];
    // to_chars without a format gives the shortest text that reads back as the same value.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatFloat(float value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string formatDate(int32_t iscDate) {
    DateTimeParts parts = DecodeDateTime(static_cast<TDateTime>(iscDate - kIscDateOffset));
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
    return buffer;
}

std::string formatTime(uint32_t iscTime) {
    // Example: 453010001 gives 45301 seconds and fraction 1, printed as "12:35:01.0001".
    const unsigned fraction = iscTime % 10000;
    const unsigned seconds = iscTime / 10000;
    char buffer[32];
    if (fraction == 0)
        std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    else
        std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u.%04u", seconds / 3600, seconds / 60 % 60, seconds % 60,
                      fraction);
    return buffer;
}

std::string formatHex(std::string_view bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        text += kDigits[c >> 4];
        text += kDigits[c & 15];
    }
    return text;
}

std::string padToChars(std::string text, unsigned chars) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    unsigned count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    if (count < chars) text.append(chars - count, ' ');
    return text;
}

int32_t toIscDate(TDateTime value) {
    DateTimeParts parts = DecodeDateTime(value);
    TDateTime days = 0;
    // A date TryEncodeDate rejects throws EConvertError.
    if (!TryEncodeDate(parts.year, parts.month, parts.day, days))
        throw EConvertError("The date-and-time value " + formatDouble(value) + " is out of range");
    return static_cast<int32_t>(days) + kIscDateOffset;
}

uint32_t toIscTime(TDateTime value) {
    DateTimeParts parts = DecodeDateTime(value);
    return static_cast<uint32_t>(((parts.hour * 60 + parts.minute) * 60 + parts.second) * 10000 + parts.fraction);
}

}  // namespace vesk::db
