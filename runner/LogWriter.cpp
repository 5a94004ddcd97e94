#include "runner/LogWriter.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <unistd.h>

#include "runner/Settings.h"

namespace {

std::string timeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "[%d.%m.%Y %H:%M:%S]", &local);
    return std::string(text, length);
}

ConsoleState& checkedConsole() {
    ConsoleState& console = Settings().Console;
    if (!console.checked) {
        console.isTerminal = ::isatty(STDOUT_FILENO) == 1;
        console.checked = true;
    }
    return console;
}

// The terminal sequence that switches the foreground to a palette colour.
std::string_view colourSequence(int colour) {
    // Palette order (black, blue, green, cyan, red, magenta, brown, grey) mapped
    // onto the terminal's; 8..15 are the bright forms. Colour 7 is the
    // terminal's own normal text.
    // clang-format off
    static constexpr std::string_view kSequences[16] = {
        "\x1b[0;30m", "\x1b[0;34m", "\x1b[0;32m", "\x1b[0;36m",
        "\x1b[0;31m", "\x1b[0;35m", "\x1b[0;33m", "\x1b[0m",
        "\x1b[0;1;30m", "\x1b[0;1;34m", "\x1b[0;1;32m", "\x1b[0;1;36m",
        "\x1b[0;1;31m", "\x1b[0;1;35m", "\x1b[0;1;33m", "\x1b[0;1;37m",
    };
    // clang-format on
    return kSequences[static_cast<unsigned>(colour) & 15u];
}

// Appends a colour switch when it changes anything on a terminal.
void switchColour(ConsoleState& console, int colour, std::string& out) {
    if (colour == console.colour) return;
    if (console.isTerminal) out += colourSequence(colour);
    console.colour = colour;
}

// A log file that cannot take the lines would lose them silently, failures
// included: the first failed write is said on standard error, once.
void reportLogWriteFailure(RunnerSettings& settings, int error) {
    if (settings.LogWriteFailed) return;
    settings.LogWriteFailed = true;
    const std::string line = timeStamp() + " Log file [" + settings.LogFile +
                             "] cannot be written, lines from here on may be lost: " + std::strerror(error) + "\n";
    WriteFully(STDERR_FILENO, line, {}, {});
}

std::int64_t truncateToInt64(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 9.2e18;
    if (value >= kLimit) return static_cast<std::int64_t>(kLimit);
    if (value <= -kLimit) return -static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(value);  // truncates toward zero
}

}  // namespace

void WriteLog(std::string_view message, int colour) { WriteLog({}, message, colour); }

void WriteLog(std::string_view label, std::string_view text, int colour) {
    RunnerSettings& settings = Settings();
    std::string head = timeStamp();
    head += ' ';
    if (settings.LogStream.IsOpen()) {
        head += label;
        if (const int error = settings.LogStream.Write(head, text, "\r"); error != 0) {
            reportLogWriteFailure(settings, error);
        }
        return;
    }
    // The state is only committed once the line has been built, so a failure
    // while building it leaves the console as it was.
    ConsoleState console = checkedConsole();
    switchColour(console, colour, head);
    head += label;
    std::string tail = "\n";
    if (colour != kColourNormal) switchColour(console, kColourNormal, tail);
    WriteFully(STDOUT_FILENO, head, text, tail);  // a closed or full output is not the run's failure
    settings.Console = console;
}

void WriteErrorLine(std::string_view className, std::string_view message) {
    WriteLog(std::string(className) + ": " + std::string(message), kColourError);
}

std::string FormatDuration(double elapsedDays) {
    constexpr double kTenSeconds = 10.0 / 86400.0;
    constexpr double kThreeMinutes = 180.0 / 86400.0;
    if (elapsedDays < kTenSeconds) return std::to_string(truncateToInt64(elapsedDays * 86400.0 * 1000.0)) + "ms";
    const std::int64_t seconds = truncateToInt64(elapsedDays * 86400.0);
    if (elapsedDays < kThreeMinutes) return std::to_string(seconds) + "s";
    const std::int64_t minutes = truncateToInt64(elapsedDays * 1440.0);
    const std::int64_t secondOfMinute = seconds % 60;
    return std::to_string(minutes) + "m " + (secondOfMinute < 10 ? "0" : "") + std::to_string(secondOfMinute) + "s";
}
