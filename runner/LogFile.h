#pragma once
// The runner's log file: one POSIX descriptor, closed when the handle goes.
// Each line is handed to the kernel at once, never buffered here, so a line
// once written is not lost whichever way the process ends. A short write is
// completed by further writes; one that cannot be is reported to the caller.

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
    // Opens an existing file (a directory does not count) for appending,
    // else creates it. Raises EFOpenError or EFCreateError.
    static LogFileHandle Append(const std::string& fileName);

    bool IsOpen() const noexcept { return fd_ >= 0; }
    // Writes the pieces of a line in order, retrying short writes and
    // interrupted ones. Returns 0, or the errno of the write that failed (a
    // line may then be cut short).
    int Write(std::string_view head, std::string_view body = {}, std::string_view tail = {}) const noexcept;
    void Close() noexcept;

private:
    explicit LogFileHandle(int fd) noexcept : fd_(fd) {}
    int fd_ = -1;
};

// Writes the pieces in order to a descriptor, in one call unless the system
// takes fewer bytes (a long piece is never copied to join the others).
// Returns 0 or the errno of the write that failed.
int WriteFully(int fd, std::string_view head, std::string_view body, std::string_view tail) noexcept;
