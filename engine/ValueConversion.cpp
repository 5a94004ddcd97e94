/*
 * Converts UPDATE_BLOB value texts into integers, dates and date-times, and sorts column types so
 * a caller can pick a converter. StrToInt and StrToInt64 share one template parser that builds the
 * value in the negative range. ParseDateValue and ParseDateTimeValue choose day-first or
 * year-first order by whether a "." appears, then pass the date and time parts to readDate and
 * readTime. Those check the shape of every group before encoding, and every rejection raises
 * EConvertError.
 */
#include "engine/ValueConversion.h"

#include <charconv>
#include <limits>
#include <vector>

#include "common/Exceptions.h"
#include "common/TextCase.h"

namespace {

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

template <typename Int>
Int parseInteger(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    // An empty text or a lone sign fails here, because allDigits is false for an empty view.
    if (allDigits(digits)) {
        // Accumulate negatively so that the lowest value fits too.
        Int value = 0;
        bool overflow = false;
        for (char c : digits) {
            Int d = static_cast<Int>(c - '0');
            // The test value*10 - d >= min is rearranged so that it cannot overflow itself. For
            // int32 "2147483648": after "214748364" the value is -214748364, and with d=8 the
            // bound (min+8)/10 = -214748364 is not exceeded, so the value becomes min. With d=9
            // the bound truncates to -214748363, and that is overflow.
            if (value < (std::numeric_limits<Int>::min() + d) / 10) {
                overflow = true;
                break;
            }
            value = static_cast<Int>(value * 10 - d);
        }
        if (!overflow) {
            if (!negative) {
                // The magnitude of min has no positive counterpart. So "2147483648" and
                // "+2147483648" are refused, while "-2147483648" returns min.
                if (value == std::numeric_limits<Int>::min())
                    overflow = true;
                else
                    value = -value;
            }
            if (!overflow) return value;
        }
    }
    // Bad shapes and overflow both end here, and the message quotes the text with its sign.
    throw EConvertError("\"" + std::string(text) + "\" is an invalid integer");
}

[[noreturn]] void raiseDateFormat(std::string_view text) {
    throw EConvertError("\"" + std::string(text) + "\" is not a valid date format");
}

// Splits at the separator; each group with its surrounding blanks removed.
std::vector<std::string_view> splitGroups(std::string_view text, char separator) {
    std::vector<std::string_view> groups;
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(separator, start);
        groups.push_back(
            Trim(text.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start)));
        if (pos == std::string_view::npos) break;
        start = pos + 1;
    }
    return groups;
}

int groupValue(std::string_view group) {
    int value = 0;
    // The result of from_chars is ignored. Callers pass only groups already checked to be all
    // digits and at most four long, so the value fits in an int.
    std::from_chars(group.data(), group.data() + group.size(), value);
    return value;
}

// Reads the date part; original is the whole text that the message quotes.
TDateTime readDate(std::string_view datePart, bool dayFirst, std::string_view original) {
    // A "." means the order DD.MM.YYYY split on "."; otherwise the order is YYYY-MM-DD split on
    // "-".
    std::vector<std::string_view> groups = splitGroups(datePart, dayFirst ? '.' : '-');
    if (groups.size() != 3) raiseDateFormat(original);
    std::string_view day = dayFirst ? groups[0] : groups[2];
    std::string_view month = groups[1];
    std::string_view year = dayFirst ? groups[2] : groups[0];
    // Only the digit counts are checked here: 1-2 for day and month, exactly 4 for year. A day 31
    // in month 02 passes this test and fails in TryEncodeDate as "Invalid date".
    if (!allDigits(day) || day.size() > 2 || !allDigits(month) || month.size() > 2 || !allDigits(year) ||
        year.size() != 4)
        raiseDateFormat(original);
    TDateTime result = 0;
    if (!TryEncodeDate(groupValue(year), groupValue(month), groupValue(day), result))
        throw EConvertError("Invalid date");
    return result;
}

TDateTime readTime(std::string_view timePart, std::string_view original) {
    std::vector<std::string_view> groups;
    size_t start = 0;
    for (;;) {
        size_t pos = timePart.find(':', start);
        // Unlike splitGroups, these groups are not trimmed, so "12: 30" fails allDigits on " 30".
        groups.push_back(timePart.substr(start, pos == std::string_view::npos ? std::string_view::npos : pos - start));
        if (pos == std::string_view::npos) break;
        start = pos + 1;
    }
    bool shapeOk = groups.size() == 2 || groups.size() == 3;
    for (std::string_view g : groups) shapeOk = shapeOk && allDigits(g) && g.size() <= 2;
    if (!shapeOk) throw EConvertError("\"" + std::string(original) + "\" is not a valid time format");
    TDateTime result = 0;
    // Two groups mean the seconds are 0, and the milliseconds are always 0.
    if (!TryEncodeTime(groupValue(groups[0]), groupValue(groups[1]), groups.size() == 3 ? groupValue(groups[2]) : 0, 0,
                       result))
        throw EConvertError("Invalid time");
    return result;
}

}  // namespace

int32_t StrToInt(std::string_view text) { return parseInteger<int32_t>(text); }

int64_t StrToInt64(std::string_view text) { return parseInteger<int64_t>(text); }

TDateTime ParseDateValue(std::string_view text) {
    return readDate(text, text.find('.') != std::string_view::npos, text);
}

TDateTime ParseDateTimeValue(std::string_view text) {
    // The order is decided on the whole text, the time part included.
    const bool dayFirst = text.find('.') != std::string_view::npos;
    std::string_view trimmed = Trim(text);
    if (trimmed.empty()) throw EConvertError("\"" + std::string(text) + "\" is not a valid date and time");
    // The first blank, tab or line break splits the date from the time. Without one, a ":" makes
    // the text a time alone, returned with no date added.
    size_t split = trimmed.find_first_of(" \t\r\n");
    if (split == std::string_view::npos) {
        if (trimmed.find(':') != std::string_view::npos) return readTime(trimmed, text);
        return readDate(trimmed, dayFirst, text);
    }
    std::string_view timePart = Trim(trimmed.substr(split));
    TDateTime date = readDate(trimmed.substr(0, split), dayFirst, text);
    if (timePart.empty()) return date;
    return date + readTime(timePart, text);
}

bool IsLargeIntType(TFieldType type) { return type == ftLargeint; }

// ftLargeint also answers true here, so IsLargeIntType has to be asked first for such a value to
// go through StrToInt64 rather than StrToInt.
bool IsIntegerType(TFieldType type) {
    switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftLargeint:
        case ftLongWord:
        case ftShortint:
        case ftByte: return true;
        default: return false;
    }
}

bool IsDateType(TFieldType type) { return type == ftDate; }

bool IsDateTimeType(TFieldType type) { return type == ftDateTime; }
