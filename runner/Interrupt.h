#pragma once
// SIGINT and SIGTERM during a script run. Left to the Firebird client library,
// they would shut every attachment down and leave the run to fail statement
// after statement; veskrun takes them itself instead. From construction on
// both signals are blocked in every thread (so the watch must come before the
// client library starts threads of its own) and taken by one watcher thread.
// While the run is armed, the first signal is recorded in the runner's
// settings (InterruptSignal: the run stops before its next statement) and the
// call the connection waits in is cancelled. A further signal, or one outside
// the armed run, ends the process at once as it would without the watch; the
// server then rolls back what was not committed.

#include <signal.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class TZCancelHandle;

class InterruptWatch {
public:
    InterruptWatch();
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // From now on a signal ends the run, cancelling through this handle.
    void Arm(std::unique_ptr<TZCancelHandle> cancel);
    // The run is over: the handle is not touched any more.
    void Disarm();

private:
    void watch();

    sigset_t signals_{};
    sigset_t previousMask_{};
    std::mutex mutex_;                        // guards cancel_ between the two threads
    std::unique_ptr<TZCancelHandle> cancel_;  // set while armed
    std::atomic<bool> closing_{false};
    std::thread thread_;
};

// "SIGINT" or "SIGTERM".
const char* SignalName(int signal);
