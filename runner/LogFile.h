#pragma once
// The runner's log file: one POSIX descriptor, closed when the handle goes.
// Each line is handed to the kernel at once, never buffered here, so a line
// once written is not lost whichever way the process ends. A short write is
// completed by further writes; one that cannot be is reported to the caller.

#include <cstddef>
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

    // Opens the file for writing, or creates it; what it holds stays until
    // Empty(), so that it can be looked at first. Raises EFCreateError.
    static LogFileHandle Create(const std::string& fileName);
    // Opens an existing file (a directory does not count) for appending,
    // else creates it. Raises EFOpenError or EFCreateError.
    static LogFileHandle Append(const std::string& fileName);

    bool IsOpen() const noexcept { return fd_ >= 0; }
    // Whether the open file is the one `name` leads to (device and inode,
    // links followed); a name that leads to no file is no file at all.
    bool IsFile(const std::string& name) const;
    // Up to `count` first bytes of a regular file; nothing for any other kind
    // of file (a pipe's bytes are not there to be read back) or when the
    // file cannot be read.
    std::string Head(std::size_t count) const;
    // Empties a regular file; others have nothing to empty. Raises
    // EFCreateError naming `fileName`.
    void Empty(const std::string& fileName) const;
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
