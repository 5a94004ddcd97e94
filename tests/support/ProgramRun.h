#pragma once
// Runs the built veskrun (or any program) as a child process and captures
// its standard output and exit status; checks and strips the time stamps of
// the lines it writes.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A started child, for signals from other threads. A signal reaches it only
// while it has not been reaped: until then its process number cannot belong
// to another process, however long ago it ended.
class RunningChild {
public:
    explicit RunningChild(pid_t pid) : pid_(pid) {}
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    // False when the child was reaped already.
    bool Signal(int signal);
    // Waits until the child has ended and reaps it; its wait status.
    int Reap();

private:
    std::mutex mutex_;
    const pid_t pid_;
    bool reaped_ = false;
};

struct ProgramRunOptions {
    std::filesystem::path workDir;  // empty: the test's own working directory
    // Added to (or replacing) the inherited environment, which holds ISC_USER
    // and ISC_PASSWORD (support/Credentials.h); nullopt removes a variable.
    std::map<std::string, std::optional<std::string>> env;
    // Standard output on a pseudo-terminal in raw mode: the program's bytes
    // arrive unchanged (no CR added before LF).
    bool terminal = false;
    std::chrono::seconds timeout{120};  // the child is killed after it
    // Signals the child starts with set to be ignored, as a shell's background job or nohup sets them.
    std::vector<int> ignoredSignals;
    // Called once the child runs (to send it a signal from another thread).
    std::function<void(std::shared_ptr<RunningChild>)> onStart;
};

struct ProgramResult {
    std::string output;       // standard output, byte for byte
    std::string errorOutput;  // standard error
    int exitStatus = -1;      // 128 + signal when killed by one; -1 after the timeout
};

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProgramRunOptions& options = {});
// The built veskrun.
ProgramResult RunVeskrun(const std::vector<std::string>& args, const ProgramRunOptions& options = {});

// The messages of LF-ended console lines, each line's "[dd.mm.yyyy hh:nn:ss] "
// checked (a test failure names a bad line) and removed. A message that holds
// a line break cannot be told apart on the console: check those in a log file.
std::vector<std::string> ConsoleMessages(std::string_view output);
// The same for a log file, whose lines end with a single CR (a message may
// hold line feeds).
std::vector<std::string> LogFileMessages(std::string_view bytes);
// True when text starts with a well-formed stamp and its blank.
bool HasStamp(std::string_view line);
