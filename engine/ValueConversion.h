#pragma once
// Value texts of UPDATE_BLOB converted by the column's type. Every failure
// raises EConvertError; nothing is guessed (no century window, no partial dates).

#include <cstdint>
#include <string>
#include <string_view>

#include "common/DateTime.h"
#include "db/FieldType.h"

// An optional sign and decimal digits within range; otherwise
// EConvertError: "<text>" is an invalid integer (text in double quotes).
int32_t StrToInt(std::string_view text);
int64_t StrToInt64(std::string_view text);

// "DD.MM.YYYY" when the text holds a ".", else "YYYY-MM-DD"; blanks around
// the groups are skipped. A date that does not exist: "Invalid date"; any
// other shape: "<text>" is not a valid date format.
TDateTime ParseDateValue(std::string_view text);

// A date as above, then after a blank optionally a time "hh:mm" or
// "hh:mm:ss"; a text without a blank that holds ":" is a time alone.
TDateTime ParseDateTimeValue(std::string_view text);

bool IsLargeIntType(TFieldType type);
bool IsIntegerType(TFieldType type);
bool IsDateType(TFieldType type);
bool IsDateTimeType(TFieldType type);
