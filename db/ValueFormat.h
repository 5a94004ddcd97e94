#pragma once
// The text forms of values, as a Firebird user expects to read them:
//   integers            decimal
//   NUMERIC / DECIMAL   exactly the scale's number of decimals ("-0.50")
//   FLOAT / DOUBLE      the shortest text that reads back the same value
//   DATE                YYYY-MM-DD
//   TIME                HH:MM:SS, then .ffff only when the fraction is not zero
//   TIMESTAMP           date and time joined by a blank
//   BOOLEAN             TRUE / FALSE
//   binary blob, CHAR and VARCHAR in character set OCTETS
//                       hexadecimal, two upper-case digits a byte
// and the conversions between TDateTime and the server's date and time.

#include <cstdint>
#include <string>
#include <string_view>

#include "common/DateTime.h"

namespace vesk::db {

std::string formatScaled(int64_t raw, int scale);
std::string formatDouble(double value);
std::string formatFloat(float value);
std::string formatDate(int32_t iscDate);   // days since 17 November 1858
std::string formatTime(uint32_t iscTime);  // 1/10000 s since midnight
std::string formatHex(std::string_view bytes);
// A CHAR value shown padded with blanks to its declared length in characters
// (the server pads to the length in bytes).
std::string padToChars(std::string text, unsigned chars);

int32_t toIscDate(TDateTime value);
uint32_t toIscTime(TDateTime value);

}  // namespace vesk::db
