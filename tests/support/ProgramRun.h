#pragma once
// Runs the built veskrun (or any program) as a child process and captures
// its standard output and exit status; checks and strips the time stamps of
// the lines it writes.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ProgramRunOptions {
    std::filesystem::path workDir;  // empty: the test's own working directory
    // Added to (or replacing) the inherited environment, which holds ISC_USER
    // and ISC_PASSWORD (support/Credentials.h); nullopt removes a variable.
    std::map<std::string, std::optional<std::string>> env;
    // Standard output on a pseudo-terminal in raw mode: the program's bytes
    // arrive unchanged (no CR added before LF).
    bool terminal = false;
    std::chrono::seconds timeout{120};  // the child is killed after it
    // Called with the child's PID once it runs (to send it a signal from another thread).
    std::function<void(pid_t)> onStart;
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
