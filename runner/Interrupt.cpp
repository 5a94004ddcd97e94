/*
 * Takes SIGINT and SIGTERM through a signalfd that a watcher thread and Received() both drain
 * under one mutex, so each pending signal is taken exactly once. Taking one stores it in
 * Settings().InterruptSignal if none is stored yet, or else ends the process by it. Only the
 * watcher cancels the armed handle. The destructor disarms, wakes the watcher through the eventfd,
 * joins it and closes both descriptors.
 */
#include "runner/Interrupt.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "db/ZConnection.h"
#include "runner/Settings.h"

namespace {

// The signal's usual effect: the process ends by it.
void endBy(int signal) {
    // Restores the default action and unblocks the signal for this thread only, so the raise below
    // is delivered here at once and ends the process.
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigaction(signal, &usual, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

// A null new action only reads the disposition without changing it.
bool startedIgnored(int signal) {
    struct sigaction current {};
    return sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

[[noreturn]] void raiseSystemError(int error, const char* call) {
    throw std::system_error(error, std::generic_category(), call);
}

}  // namespace

InterruptWatch::InterruptWatch() {
    sigemptyset(&watched_);
    sigemptyset(&ignored_);
    for (const int signal : {SIGINT, SIGTERM}) {
        sigaddset(&watched_, signal);
        // Still blocked and taken: the client library may set a handler of its own over the "ignore".
        if (startedIgnored(signal)) sigaddset(&ignored_, signal);
    }
    // Threads started from here on, the watcher's and the client library's, inherit the mask.
    if (const int error = pthread_sigmask(SIG_BLOCK, &watched_, nullptr); error != 0)
        raiseSystemError(error, "pthread_sigmask");
    // Non-blocking, so the read loop in take() ends once no signal is pending instead of waiting.
    signalFd_ = signalfd(-1, &watched_, SFD_NONBLOCK | SFD_CLOEXEC);
    if (signalFd_ < 0) raiseSystemError(errno, "signalfd");
    wakeFd_ = eventfd(0, EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        const int error = errno;
        close(signalFd_);
        raiseSystemError(error, "eventfd");
    }
    // The destructor does not run for a half-built object, so both descriptors are closed here
    // before rethrowing.
    try {
        thread_ = std::thread([this] { watch(); });
    } catch (...) {
        close(signalFd_);
        close(wakeFd_);
        throw;
    }
}

InterruptWatch::~InterruptWatch() {
    Disarm();
    const uint64_t one = 1;
    // Retried on EINTR: the watcher ends only on this write, and join() would otherwise wait
    // forever.
    while (write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
    close(signalFd_);
    close(wakeFd_);
}

void InterruptWatch::Arm(std::unique_ptr<TZCancelHandle> cancel) {
    std::lock_guard lock(mutex_);
    cancel_ = std::move(cancel);
}

void InterruptWatch::Disarm() {
    std::lock_guard lock(mutex_);
    cancel_.reset();
}

// Drains under the lock, so a pending signal is recorded even before the watcher wakes; false
// keeps the cancel for the watcher.
int InterruptWatch::Received() {
    std::lock_guard lock(mutex_);
    take(false);
    return Settings().InterruptSignal;
}

void InterruptWatch::take(bool fromWatcher) {
    signalfd_siginfo info{};
    while (read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        const int signal = static_cast<int>(info.ssi_signo);
        if (sigismember(&ignored_, signal)) continue;
        int none = 0;
        // Only a stored 0 is replaced. After SIGINT is stored, a later SIGTERM finds it nonzero
        // and ends the process by SIGTERM.
        if (!Settings().InterruptSignal.compare_exchange_strong(none, signal)) endBy(signal);
        // The main thread, when it takes the signal itself, waits in no call.
        if (fromWatcher && cancel_) cancel_->Cancel();
    }
}

void InterruptWatch::watch() {
    pollfd waits[] = {{signalFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
    for (;;) {
        if (poll(waits, 2, -1) < 0) continue;  // EINTR
        // The wake is checked first, so signals pending at shutdown are left untaken.
        if (waits[1].revents != 0) return;
        std::lock_guard lock(mutex_);
        take(true);
    }
}

const char* SignalName(int signal) { return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal"; }
