#pragma once
// The one writer of the runner's lines: "[dd.mm.yyyy hh:nn:ss] " + message,
// into the open log file (ended by a single CR) or else onto standard output
// (message in the caller's colour when it is a terminal).

#include <string>
#include <string_view>

// Colours of the 16-colour text palette that the runner uses.
inline constexpr int kColourNormal = 7;
inline constexpr int kColourError = 12;
inline constexpr int kColourGreen = 2;
inline constexpr int kColourDone = 10;

void WriteLog(std::string_view message, int colour);
// The same for a message in two pieces, a label and a text that may be long:
// neither is copied.
void WriteLog(std::string_view label, std::string_view text, int colour);

// The line of an error that reaches the runner: its class name, ": " and its
// message, in the error colour.
void WriteErrorLine(std::string_view className, std::string_view message);

// Elapsed time given in days, as "500ms", "42s" or "3m 05s".
std::string FormatDuration(double elapsedDays);
