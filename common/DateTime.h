#pragma once
// TDateTime: days since 30 December 1899 as a double; the fraction is the
// time of day. Used for the run's elapsed time and for date parameters.

#include <cstdint>

using TDateTime = double;

constexpr double kSecondsPerDay = 86400.0;

// The current local date and time.
TDateTime Now();

// Whole days for a calendar date (proleptic Gregorian); false when the date
// does not exist (month 13, 31 February, year 0 ...).
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
// Fraction of a day; false when a part is out of range.
bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& result);

struct DateTimeParts {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0;
    int fraction = 0;  // 1/10000 of a second
};
DateTimeParts DecodeDateTime(TDateTime value);
