#include "support/HeldFiles.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace {

void makeFifo(const std::filesystem::path& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed: " + path.string());
}

}  // namespace

HeldScript::HeldScript(std::filesystem::path path) : path_(std::move(path)) { makeFifo(path_); }

HeldScript::~HeldScript() {
    if (writer_ >= 0) ::close(writer_);
    if (abandonReader_ >= 0) ::close(abandonReader_);
}

bool HeldScript::WaitForReader() {
    // Opening for writing blocks until a reader comes: the program, or Abandon().
    writer_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
    return writer_ >= 0 && !abandoned_;
}

void HeldScript::Release(const std::string& text) {
    // A program that has gone leaves no reader: the write fails with EPIPE,
    // and the SIGPIPE it sends this thread is taken here, not left to end the test.
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t previous;
    ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    bool broken = false;
    for (std::string_view rest = text; !rest.empty() && writer_ >= 0;) {
        const ssize_t written = ::write(writer_, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        broken = written < 0 && errno == EPIPE;
        if (written <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    if (broken) {
        const timespec now{};
        ::sigtimedwait(&pipeSignal, nullptr, &now);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (writer_ >= 0) ::close(writer_);
    writer_ = -1;
}

void HeldScript::Abandon() noexcept {
    abandoned_ = true;
    if (abandonReader_ < 0) abandonReader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

HeldLog::HeldLog(std::filesystem::path path) : path_(std::move(path)) {
    makeFifo(path_);
    // Non-blocking, so that opening needs no writer; a read waits in poll(),
    // which reports no end before a writer has come and gone.
    reader_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    wake_ = ::eventfd(0, EFD_CLOEXEC);
    if (reader_ < 0 || wake_ < 0) throw std::runtime_error("cannot open " + path_.string());
    if (::fcntl(reader_, F_SETPIPE_SZ, static_cast<int>(::sysconf(_SC_PAGESIZE))) < 0)
        throw std::runtime_error("cannot make the pipe " + path_.string() + " small");
}

HeldLog::~HeldLog() {
    ::close(reader_);
    ::close(wake_);
}

bool HeldLog::readMore() {
    // Small pieces: what is read past the awaited text is what the program may write beyond the pipe.
    char piece[64];
    for (;;) {
        pollfd waits[] = {{reader_, POLLIN, 0}, {wake_, POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        const bool abandoned = waits[1].revents != 0;
        if ((waits[0].revents & POLLIN) != 0 || abandoned) {
            const ssize_t got = ::read(reader_, piece, sizeof piece);
            if (got > 0) {
                read_.append(piece, static_cast<std::size_t>(got));
                return true;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && errno == EAGAIN && !abandoned) continue;
            return false;
        }
        // The writer has come and gone: nothing more will arrive.
        if ((waits[0].revents & (POLLHUP | POLLERR)) != 0) return false;
    }
}

bool HeldLog::ReadUntil(std::string_view text) {
    std::size_t from = 0;
    while (read_.find(text, from) == std::string::npos) {
        from = read_.size() < text.size() ? 0 : read_.size() - text.size();
        if (!readMore()) return false;
    }
    return true;
}

const std::string& HeldLog::ReadToEnd() {
    while (readMore()) {
    }
    return read_;
}

void HeldLog::Abandon() noexcept {
    const std::uint64_t one = 1;
    while (::write(wake_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}
