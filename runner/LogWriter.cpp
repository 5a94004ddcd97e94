#include "runner/LogWriter.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <limits>
#include <sys/uio.h>
#include <unistd.h>

#include "runner/Settings.h"

namespace {

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "[%d.%m.%Y %H:%M:%S]", &local);
    return std::string(text, length);
}

ConsoleState& Console() {
    ConsoleState& console = Settings().Console;
    if (!console.checked) {
        console.isTerminal = ::isatty(STDOUT_FILENO) == 1;
        console.checked = true;
    }
    return console;
}

// Appends a colour switch when it changes anything on a terminal.
void SwitchColour(ConsoleState& console, int colour, std::string& out) {
    if (colour == console.colour) return;
    if (console.isTerminal) out += ColourSequence(colour);
    console.colour = colour;
}

// Writes the pieces in order, however many calls that takes.
void WriteAll(int fd, std::string_view head, std::string_view body, std::string_view tail) {
    iovec pieces[] = {{const_cast<char*>(head.data()), head.size()},
                      {const_cast<char*>(body.data()), body.size()},
                      {const_cast<char*>(tail.data()), tail.size()}};
    iovec* next = pieces;
    int left = 3;
    while (left > 0) {
        if (next->iov_len == 0) {
            ++next;
            --left;
            continue;
        }
        const ssize_t written = ::writev(fd, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // a closed or full output is not the run's failure
        auto done = static_cast<std::size_t>(written);
        while (left > 0 && done >= next->iov_len) {
            done -= next->iov_len;
            ++next;
            --left;
        }
        if (left > 0) {
            next->iov_base = static_cast<char*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
}

std::int64_t TruncateToInt64(double value) {
    if (std::isnan(value)) return 0;
    constexpr double kLimit = 9.2e18;
    if (value >= kLimit) return static_cast<std::int64_t>(kLimit);
    if (value <= -kLimit) return -static_cast<std::int64_t>(kLimit);
    return static_cast<std::int64_t>(value);  // truncates toward zero
}

}  // namespace

std::string_view ColourSequence(int colour) {
    // Palette order (black, blue, green, cyan, red, magenta, brown, grey) mapped
    // onto the terminal's; 8..15 are the bright forms. Colour 7 is the
    // terminal's own normal text.
    static constexpr std::string_view kSequences[16] = {
        "\x1b[0;30m", "\x1b[0;34m", "\x1b[0;32m", "\x1b[0;36m",
        "\x1b[0;31m", "\x1b[0;35m", "\x1b[0;33m", "\x1b[0m",
        "\x1b[0;1;30m", "\x1b[0;1;34m", "\x1b[0;1;32m", "\x1b[0;1;36m",
        "\x1b[0;1;31m", "\x1b[0;1;35m", "\x1b[0;1;33m", "\x1b[0;1;37m",
    };
    return kSequences[static_cast<unsigned>(colour) & 15u];
}

void WriteLog(std::string_view message, int colour) { WriteLog({}, message, colour); }

void WriteLog(std::string_view label, std::string_view text, int colour) {
    RunnerSettings& settings = Settings();
    std::string head = TimeStamp();
    head += ' ';
    if (settings.LogStream.IsOpen()) {
        head += label;
        settings.LogStream.Write(head, text, "\r");
        return;
    }
    // The state is only committed once the line has been built, so a failure
    // while building it leaves the console as it was.
    ConsoleState console = Console();
    SwitchColour(console, colour, head);
    head += label;
    std::string tail = "\n";
    if (colour != kColourNormal) SwitchColour(console, kColourNormal, tail);
    WriteAll(STDOUT_FILENO, head, text, tail);
    settings.Console = console;
}

std::string FormatDuration(double elapsedDays) {
    constexpr double kTenSeconds = 10.0 / 86400.0;
    constexpr double kThreeMinutes = 180.0 / 86400.0;
    if (elapsedDays < kTenSeconds) return std::to_string(TruncateToInt64(elapsedDays * 86400.0 * 1000.0)) + "ms";
    const std::int64_t seconds = TruncateToInt64(elapsedDays * 86400.0);
    if (elapsedDays < kThreeMinutes) return std::to_string(seconds) + "s";
    const std::int64_t minutes = TruncateToInt64(elapsedDays * 1440.0);
    const std::int64_t secondOfMinute = seconds % 60;
    return std::to_string(minutes) + "m " + (secondOfMinute < 10 ? "0" : "") + std::to_string(secondOfMinute) + "s";
}
