#include "runner/LogFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>

#include "common/Exceptions.h"

namespace {
constexpr mode_t kNewFileMode = 0666;  // narrowed by the umask
}

LogFileHandle::~LogFileHandle() { Close(); }

LogFileHandle::LogFileHandle(LogFileHandle&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

LogFileHandle& LogFileHandle::operator=(LogFileHandle&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

LogFileHandle LogFileHandle::Create(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, kNewFileMode);
    if (fd < 0) RaiseFileCreateError(fileName, errno);
    return LogFileHandle(fd);
}

LogFileHandle LogFileHandle::Append(const std::string& fileName) {
    struct stat info {};
    if (::stat(fileName.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return Create(fileName);
    const int fd = ::open(fileName.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) RaiseFileOpenError(fileName, errno);
    LogFileHandle handle(fd);
    ::lseek(fd, 0, SEEK_END);
    return handle;
}

void LogFileHandle::Write(std::string_view head, std::string_view body, std::string_view tail) const noexcept {
    if (fd_ < 0) return;
    iovec pieces[] = {{const_cast<char*>(head.data()), head.size()},
                      {const_cast<char*>(body.data()), body.size()},
                      {const_cast<char*>(tail.data()), tail.size()}};
    [[maybe_unused]] const ssize_t written = ::writev(fd_, pieces, 3);
}

void LogFileHandle::Close() noexcept {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}
