#pragma once
// veskrun run by a thread of the test, while the test does something to it:
// hands it its script, reads its log, signals it.
//
//   HeldScript script(dir / "s.sql");
//   BackgroundRun run({script.Path().string(), "-Dtest.fdb"}, options, [&] { script.Abandon(); });
//   ASSERT_TRUE(script.WaitForReader());
//   run.Signal(SIGINT);
//   script.Release("SELECT 1 FROM RDB$DATABASE;\n");
//   ProgramResult result = run.Result();

#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "support/ProgramRun.h"

class BackgroundRun {
public:
    // `onEnd` is called on the run's thread once the program has ended (and
    // before Result() returns), to release whatever the test may wait on.
    BackgroundRun(std::vector<std::string> args, ProgramRunOptions options, std::function<void()> onEnd = {});
    ~BackgroundRun();  // waits for the end
    BackgroundRun(const BackgroundRun&) = delete;
    BackgroundRun& operator=(const BackgroundRun&) = delete;

    // Sends the program a signal, once it has started; never after it was
    // reaped. False when it was gone already.
    bool Signal(int signal);
    // Waits for the end.
    ProgramResult Result();

private:
    std::promise<std::shared_ptr<RunningChild>> started_;
    std::shared_future<std::shared_ptr<RunningChild>> child_;
    std::future<ProgramResult> result_;
};
