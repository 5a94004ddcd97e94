/*
 * Runs veskrun on a thread of its own through std::async. The run's onStart callback fulfils a
 * promise, which hands the started child to Signal(). Result() returns the run's result or
 * rethrows its exception. The destructor waits for the thread, because the lambdas capture this.
 */
#include "support/BackgroundRun.h"

#include <exception>
#include <utility>

BackgroundRun::BackgroundRun(std::vector<std::string> args, ProgramRunOptions options, std::function<void()> onEnd)
    : child_(started_.get_future().share()) {
    // This is set from the run's thread once the child exists; until then, Signal() blocks on the
    // shared future.
    options.onStart = [this](std::shared_ptr<RunningChild> child) { started_.set_value(std::move(child)); };
    result_ = std::async(std::launch::async,
                         [this, args = std::move(args), options = std::move(options), onEnd = std::move(onEnd)] {
                             try {
                                 ProgramResult result = RunVeskrun(args, options);
                                 if (onEnd) onEnd();
                                 return result;
                             } catch (...) {
                                 // Nothing started: a Signal() waiting for the child learns it.
                                 try {
                                     // If onStart already set the promise, set_exception throws
                                     // future_error, which is swallowed here.
                                     started_.set_exception(std::current_exception());
                                 } catch (const std::future_error&) {
                                 }
                                 if (onEnd) onEnd();
                                 throw;
                             }
                         });
}

BackgroundRun::~BackgroundRun() {
    if (result_.valid()) result_.wait();
}

bool BackgroundRun::Signal(int signal) {
    try {
        return child_.get()->Signal(signal);
    } catch (const std::exception&) {
        return false;
    }
}

ProgramResult BackgroundRun::Result() { return result_.get(); }
