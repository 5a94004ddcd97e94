#pragma once
// The runner's log file: one POSIX descriptor, closed when the handle goes.
// Lines are handed to the kernel with one write() each, never buffered here,
// so nothing is lost whichever way the process ends.

#include <string>
#include <string_view>

class LogFileHandle {
public:
    LogFileHandle() = default;
    ~LogFileHandle();
    LogFileHandle(LogFileHandle&& other) noexcept;
    LogFileHandle& operator=(LogFileHandle&& other) noexcept;
    LogFileHandle(const LogFileHandle&) = delete;
    LogFileHandle& operator=(const LogFileHandle&) = delete;

    // Creates the file, or empties it when it exists. Raises EFCreateError.
    static LogFileHandle Create(const std::string& fileName);
    // Opens an existing file (a directory does not count) at its end,
    // else creates it. Raises EFOpenError or EFCreateError.
    static LogFileHandle Append(const std::string& fileName);

    bool IsOpen() const noexcept { return fd_ >= 0; }
    // One write call for the three pieces of a line; its result is
    // deliberately not examined.
    void Write(std::string_view head, std::string_view body, std::string_view tail) const noexcept;
    void Close() noexcept;

private:
    explicit LogFileHandle(int fd) noexcept : fd_(fd) {}
    int fd_ = -1;
};
