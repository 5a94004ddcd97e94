#pragma once
// SIGINT and SIGTERM, from the start of the process to its end. Left to the
// Firebird client library, they would shut every attachment down and leave
// the run to fail statement after statement; veskrun takes them itself
// instead. From construction on both signals are blocked in every thread (so
// the watch must come before anything starts a thread: the client library
// does) and read from one descriptor, by a watcher thread and by Received().
//
// The first signal is recorded in the runner's settings (InterruptSignal); it
// stops the run before its next statement, and when it reaches the watcher
// while the run is armed, the call the connection waits in is cancelled. A
// further signal ends the process at once as it would without the watch; the
// server then rolls back what was not committed. A signal the process was
// started with set to be ignored (nohup, a shell's background job) stays
// ignored.

#include <signal.h>

#include <memory>
#include <mutex>
#include <thread>

class TZCancelHandle;

class InterruptWatch {
public:
    InterruptWatch();
    // The signals stay blocked: the process is ending, and a signal that
    // comes now must not end it with another status than the run's.
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // From now on a signal cancels the connection's call through this handle.
    void Arm(std::unique_ptr<TZCancelHandle> cancel);
    // The handle is not touched any more; a signal is only recorded.
    void Disarm();
    // The signal that interrupted the run, or 0: a signal sent to the process
    // before this call is always counted, whether or not the watcher has
    // woken for it yet.
    int Received();

private:
    void watch();
    // Takes the signals that are waiting; with the lock held.
    void take(bool fromWatcher);

    sigset_t watched_{};
    sigset_t ignored_{};  // ignored when the process started
    int signalFd_ = -1;
    int wakeFd_ = -1;                         // tells the watcher to end
    std::mutex mutex_;                        // taking a signal and recording it are one step
    std::unique_ptr<TZCancelHandle> cancel_;  // set while armed
    std::thread thread_;
};

// "SIGINT" or "SIGTERM".
const char* SignalName(int signal);
