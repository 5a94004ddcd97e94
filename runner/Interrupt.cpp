#include "runner/Interrupt.h"

#include <pthread.h>

#include <system_error>

#include "db/ZConnection.h"
#include "runner/Settings.h"

namespace {

// The signal's usual effect: the process ends by it.
void endBy(int signal) {
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigaction(signal, &usual, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

}  // namespace

InterruptWatch::InterruptWatch() {
    sigemptyset(&signals_);
    sigaddset(&signals_, SIGINT);
    sigaddset(&signals_, SIGTERM);
    // Threads started from here on, the watcher's and the client library's, inherit the mask.
    if (const int error = pthread_sigmask(SIG_BLOCK, &signals_, &previousMask_); error != 0)
        throw std::system_error(error, std::generic_category(), "pthread_sigmask");
    try {
        thread_ = std::thread([this] { watch(); });
    } catch (...) {
        pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
        throw;
    }
}

InterruptWatch::~InterruptWatch() {
    Disarm();
    closing_ = true;
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void InterruptWatch::Arm(std::unique_ptr<TZCancelHandle> cancel) {
    std::lock_guard lock(mutex_);
    cancel_ = std::move(cancel);
}

void InterruptWatch::Disarm() {
    std::lock_guard lock(mutex_);
    cancel_.reset();
}

void InterruptWatch::watch() {
    for (;;) {
        int signal = 0;
        if (sigwait(&signals_, &signal) != 0) continue;
        if (closing_) return;
        std::lock_guard lock(mutex_);
        int none = 0;
        if (cancel_ && Settings().InterruptSignal.compare_exchange_strong(none, signal)) {
            cancel_->Cancel();
        } else {
            endBy(signal);
        }
    }
}

const char* SignalName(int signal) { return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "a signal"; }
