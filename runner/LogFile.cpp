/*
 * Owns one move-only descriptor for the log. Create opens without emptying, so the caller can
 * compare the file (IsFile) and read its start (Head) before calling Empty. Append relies on
 * O_APPEND. Every write goes through WriteFully, which calls writev and resumes part-way through a
 * piece after a short write.
 */
#include "runner/LogFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>

#include "common/Exceptions.h"

namespace {
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask
}

LogFileHandle::~LogFileHandle() { Close(); }

// The moved-from handle keeps -1, so its destructor closes nothing.
LogFileHandle::LogFileHandle(LogFileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

LogFileHandle& LogFileHandle::operator=(LogFileHandle&& other) noexcept {
    // Without this guard a self-move would close the descriptor it then keeps.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

LogFileHandle LogFileHandle::Create(const std::string& fileName) {
    // No O_TRUNC: emptying waits for Empty().
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, kNewFileMode);
    if (fd < 0) RaiseFileCreateError(fileName, errno);
    return LogFileHandle(fd);
}

// O_APPEND puts every write at the file's end as it is then, so runs that
// append to one log at once never write over each other's lines. A file that
// another run creates meanwhile is not emptied either.
LogFileHandle LogFileHandle::Append(const std::string& fileName) {
    struct stat info {};
    // A directory counts as absent, so open is tried with O_CREAT, and its failure is reported as
    // a create error; a file removed after stat fails without O_CREAT and gives an open error.
    const bool exists = ::stat(fileName.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | (exists ? 0 : O_CREAT), kNewFileMode);
    if (fd < 0) {
        if (exists) RaiseFileOpenError(fileName, errno);
        RaiseFileCreateError(fileName, errno);
    }
    return LogFileHandle(fd);
}

bool LogFileHandle::IsFile(const std::string& name) const {
    struct stat open {};
    struct stat named {};
    // A closed handle or a name that stat cannot resolve is never the same file.
    if (fd_ < 0 || ::fstat(fd_, &open) != 0 || ::stat(name.c_str(), &named) != 0) return false;
    return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::string LogFileHandle::Head(std::size_t count) const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return {};
    // The descriptor is open for writing only: the same file is opened again
    // through it, so that no other file can have taken its name meanwhile.
    const int reader = ::open(("/proc/self/fd/" + std::to_string(fd_)).c_str(), O_RDONLY | O_CLOEXEC);
    if (reader < 0) return {};
    std::string head(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        // pread at an explicit offset, so the reader's file position does not matter; end of file
        // stops early, e.g. a 12-byte file with count 20 yields 12 bytes.
        const ssize_t n = ::pread(reader, head.data() + filled, count - filled, static_cast<off_t>(filled));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
    }
    ::close(reader);
    head.resize(filled);
    return head;
}

void LogFileHandle::Empty(const std::string& fileName) const {
    struct stat info {};
    if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
    // Truncates through the descriptor, so the file emptied is the one IsFile and Head examined.
    if (::ftruncate(fd_, 0) != 0) RaiseFileCreateError(fileName, errno);
}

int LogFileHandle::Write(std::string_view head, std::string_view body, std::string_view tail) const noexcept {
    if (fd_ < 0) return EBADF;
    return WriteFully(fd_, head, body, tail);
}

void LogFileHandle::Close() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

int WriteFully(int fd, std::string_view head, std::string_view body, std::string_view tail) noexcept {
    iovec pieces[] = {{const_cast<char*>(head.data()), head.size()},
                      {const_cast<char*>(body.data()), body.size()},
                      {const_cast<char*>(tail.data()), tail.size()}};
    iovec* next = pieces;
    int left = 3;
    for (;;) {
        // Empty pieces are skipped; when all three are empty the function returns 0 without
        // calling writev.
        while (left > 0 && next->iov_len == 0) {
            ++next;
            --left;
        }
        if (left == 0) return 0;
        const ssize_t written = ::writev(fd, next, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        // No progress with bytes left is reported as EIO rather than retried forever.
        if (written == 0) return EIO;
        auto done = static_cast<size_t>(written);
        // With pieces of 22, 100 and 1 bytes and 50 written: the head is passed (28 left over),
        // then the body is advanced by 28 to 72, and the next writev sends the remaining 73.
        while (left > 0 && done >= next->iov_len) {
            done -= next->iov_len;
            ++next;
            --left;
        }
        if (left > 0) {
            // Only the local iovec copies move; the caller's views are untouched.
            next->iov_base = static_cast<char*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
}
