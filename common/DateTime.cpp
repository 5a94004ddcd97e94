/*
 * Converts between calendar dates and TDateTime, a count of days from 1899-12-30 with the time of
 * day as the fraction. Dates go through daysFromCivil, which counts days from 1970-01-01, and are
 * then shifted by kUnixEpochInDelphiDays; DecodeDateTime undoes the shift and calls civilFromDays.
 * Now builds its value from the local calendar fields through the same two encoders and adds the
 * date and time parts.
 */
#include "common/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace {

// Days from 1970-01-01 for a civil date (H. Hinnant's algorithm).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // The year is counted from March, so January and February belong to the year before. Trace for
    // 1970-01-01: y=1969, era=4, yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Inverse of daysFromCivil: it finds the 400-year era, then the year of the era, then the day
    // of a March-based year, and maps that to a month and day.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Months 1 and 2 fall at the end of the March-based year, so the civil year is one higher.
    y = static_cast<int>(yy + (m <= 2));
}

constexpr int64_t kUnixEpochInDelphiDays = 25569;  // 1970-01-01 - 1899-12-30

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

TDateTime Now() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    TDateTime date = 0, time = 0;
    TryEncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, date);
    // A leap second (tm_sec 60) is clamped to 59 because TryEncodeTime rejects 60. The results of
    // both encoders are not checked, so a part that fails to encode stays 0.
    TryEncodeTime(local.tm_hour, local.tm_min, local.tm_sec > 59 ? 59 : local.tm_sec, static_cast<int>(ms), time);
    return date + time;
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    int limit = kDays[month - 1] + (month == 2 && isLeap(year) ? 1 : 0);
    if (day > limit) return false;
    // Example: 1970-01-01 gives 0 + 25569 = 25569.0.
    result = static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
                                 kUnixEpochInDelphiDays);
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& result) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    // Example: 12:00:00.000 gives 43200000 / 86400000 = 0.5.
    result = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / (kSecondsPerDay * 1000.0);
    return true;
}

DateTimeParts DecodeDateTime(TDateTime value) {
    DateTimeParts p;
    // floor keeps the fraction in [0, 1) for negative values too.
    double days = std::floor(value);
    // Ticks of 1/10000 s, rounded, so that 10:20:30 does not come back as 10:20:29.9999.
    int64_t ticks = std::llround((value - days) * kSecondsPerDay * 10000.0);
    // Rounding a time just before midnight can reach a full day of ticks. That day is carried into
    // the date, so the hour never reads 24.
    if (ticks >= static_cast<int64_t>(kSecondsPerDay) * 10000) {
        ticks -= static_cast<int64_t>(kSecondsPerDay) * 10000;
        days += 1;
    }
    civilFromDays(static_cast<int64_t>(days) - kUnixEpochInDelphiDays, p.year, p.month, p.day);
    p.fraction = static_cast<int>(ticks % 10000);
    int64_t secs = ticks / 10000;
    p.second = static_cast<int>(secs % 60);
    p.minute = static_cast<int>((secs / 60) % 60);
    // Example: 25569.5 gives 432000000 ticks, which is 43200 s, so 12:00:00 with fraction 0.
    p.hour = static_cast<int>(secs / 3600);
    return p;
}
