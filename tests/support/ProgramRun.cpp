/*
 * Starts a program as a child process with fork and execve, with its standard output on a pipe or
 * a raw pseudo-terminal and its standard error on a pipe, then reads both until they end or a
 * deadline passes, reaps the child and turns its wait status into an exit status. The RunningChild
 * is shared with the onStart callback, and its mutex orders Signal against Reap so that a signal
 * can never reach a process number that has been handed on. HasStamp checks the "[dd.mm.yyyy
 * hh:nn:ss] " prefix by position, and stampedMessages splits bytes at a line end and strips that
 * prefix from each line.
 */
#include "support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "support/Credentials.h"

// The inherited environment, read by mergedEnvironment.
extern char** environ;

namespace {

// Length of the stamp with its blank: 1 + 10 + 1 + 8 + 1 + 1 = 22, the same as kForm.size() in
// HasStamp.
constexpr std::size_t kStampWithBlank = 22;  // "[dd.mm.yyyy hh:nn:ss] "

// Keeps each inherited entry whose name is not a key of changes, then appends the keys that have a
// value; with PATH=x and ISC_USER=a inherited and changes {ISC_USER: nullopt, LANG: "C"}, the
// result is PATH=x, LANG=C.
std::vector<std::string> mergedEnvironment(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        const std::string name(text.substr(0, text.find('=')));
        if (!changes.contains(name)) result.emplace_back(text);
    }
    for (const auto& [name, value] : changes) {
        if (value) result.push_back(name + "=" + *value);
    }
    return result;
}

// The pointers point into the strings' own buffers, so texts must outlive them and stay unchanged
// until execve; the closing nullptr ends the list as execve requires.
std::vector<char*> pointerList(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (auto& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Runs in the forked child; in terminal mode setsid starts a new session so that TIOCSCTTY can
// make the pty's slave side its controlling terminal.
[[noreturn]] void childExec(const ProgramRunOptions& options, int stdoutFd, int stderrFd, char** argv, char** envp) {
    if (options.terminal) {
        ::setsid();
        ::ioctl(stdoutFd, TIOCSCTTY, 0);
    }
    // The test's threads may block signals; the program starts with none blocked.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Signals set to SIG_IGN stay ignored across execve, so the program starts with them ignored.
    for (const int signal : options.ignoredSignals) std::signal(signal, SIG_IGN);
    // Standard input becomes /dev/null, so a program that reads it sees end of file; if open
    // fails, the inherited stdin stays.
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) ::dup2(devNull, STDIN_FILENO);
    ::dup2(stdoutFd, STDOUT_FILENO);
    ::dup2(stderrFd, STDERR_FILENO);
    // Status 126 means chdir failed and 127 means execve failed; the parent reports both as
    // ordinary exit statuses.
    if (!options.workDir.empty() && ::chdir(options.workDir.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
}

// Reads both descriptors until both are at their end or the deadline passes.
bool drain(int outFd, int errFd, std::string& out, std::string& err, std::chrono::steady_clock::time_point deadline) {
    // sinks[i] collects what fds[i] yields; open counts the descriptors that have not yet reached
    // their end.
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open = 2;
    while (open > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Bytes read before the deadline stay in out and err even when this returns false.
        if (left.count() <= 0) return false;
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        // A signal interrupting poll is no failure; the remaining time is worked out again.
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        for (int i = 0; i < 2; ++i) {
            // A closed slot has fd -1, which poll skips and reports with revents 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[65536];
            // POLLHUP without data also lands here: read returns 0 and the slot closes.
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {  // end, or EIO once a terminal's last writer has gone
                fds[i].fd = -1;
                --open;
            } else {
                sinks[i]->append(buffer, static_cast<std::size_t>(got));
            }
        }
    }
    return true;
}

}  // namespace

// Under the mutex, reaped_ is false only while the pid still belongs to the child, so kill cannot
// hit an unrelated process.
bool RunningChild::Signal(int signal) {
    std::lock_guard lock(mutex_);
    if (reaped_) return false;
    return ::kill(pid_, signal) == 0;
}

// Blocking happens in waitid outside the lock, so Signal from another thread is never held up
// while the child runs; waitpid then reaps an already ended child at once, under the lock,
// together with setting reaped_.
int RunningChild::Reap() {
    // Waits without reaping, so that a signal sent meanwhile still finds the child.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    std::lock_guard lock(mutex_);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    return status;
}

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const ProgramRunOptions& options) {
    // Credentials are exported first so that mergedEnvironment copies them from environ.
    ExportTestCredentials();
    std::vector<std::string> argvTexts{program};
    argvTexts.insert(argvTexts.end(), args.begin(), args.end());
    std::vector<std::string> envTexts = mergedEnvironment(options.env);
    std::vector<char*> argv = pointerList(argvTexts);
    std::vector<char*> envp = pointerList(envTexts);

    int outRead = -1, outWrite = -1, errPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (options.terminal) {
        termios raw{};
        ::cfmakeraw(&raw);
        // openpty gives the terminal the raw settings at once, before the child can write.
        if (::openpty(&outRead, &outWrite, nullptr, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
        ::fcntl(outRead, F_SETFD, FD_CLOEXEC);
        ::fcntl(outWrite, F_SETFD, FD_CLOEXEC);
    } else {
        int outPipe[2];
        if (::pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        outRead = outPipe[0];
        outWrite = outPipe[1];
    }

    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    // childExec never returns; right after this the parent closes its own write ends, without
    // which drain would never see end of file.
    if (pid == 0) childExec(options, outWrite, errPipe[1], argv.data(), envp.data());
    ::close(outWrite);
    ::close(errPipe[1]);
    const auto child = std::make_shared<RunningChild>(pid);
    // Called before draining, on this thread; the shared pointer lets the callback keep the child
    // for signals from another thread.
    if (options.onStart) options.onStart(child);

    ProgramResult result;
    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    const bool finished = drain(outRead, errPipe[0], result.output, result.errorOutput, deadline);
    // After a timeout the child is killed, and Reap below still waits for it, so no zombie is
    // left.
    if (!finished) child->Signal(SIGKILL);
    ::close(outRead);
    ::close(errPipe[0]);

    const int status = child->Reap();
    if (!finished) {
        // The timeout is recorded as a test failure, but the partial output is still returned.
        ADD_FAILURE() << program << " did not end within " << options.timeout.count() << " s";
        result.exitStatus = -1;
    } else if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // Killed by a signal: for example SIGKILL (9) gives 137.
        result.exitStatus = 128 + WTERMSIG(status);
    }
    return result;
}

ProgramResult RunVeskrun(const std::vector<std::string>& args, const ProgramRunOptions& options) {
    return RunProgram(VESKRUN_BINARY, args, options);
}

// Letters in kForm mark digit positions, everything else must match exactly; the day sits at
// offsets 1–2, the month at 4–5, the hour at 12–13, the minutes at 15–16 and the seconds at 18–19.
bool HasStamp(std::string_view line) {
    constexpr std::string_view kForm = "[dd.mm.yyyy hh:nn:ss] ";
    if (line.size() < kForm.size()) return false;
    for (std::size_t i = 0; i < kForm.size(); ++i) {
        const char want = kForm[i];
        const bool digitWanted = want == 'd' || want == 'm' || want == 'y' || want == 'h' || want == 'n' || want == 's';
        if (digitWanted ? (line[i] < '0' || line[i] > '9') : line[i] != want) return false;
    }
    const auto number = [&](std::size_t at) { return (line[at] - '0') * 10 + (line[at + 1] - '0'); };
    // The year is not range-checked; seconds up to 60 pass.
    return number(1) >= 1 && number(1) <= 31 && number(4) >= 1 && number(4) <= 12 && number(12) <= 23 &&
           number(15) <= 59 && number(18) <= 60;
}

namespace {

// Messages of lines ended by `lineEnd`, each line's stamp checked and removed.
std::vector<std::string> stampedMessages(std::string_view bytes, char lineEnd) {
    // Empty input gives no messages; a line without a stamp is still kept whole, so there is one
    // message per ended line.
    std::vector<std::string> messages;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find(lineEnd);
        if (end == std::string_view::npos) {
            // Trailing bytes with no line end are reported and dropped.
            ADD_FAILURE() << "unended line: \"" << bytes << "\"";
            break;
        }
        const std::string_view line = bytes.substr(0, end);
        if (HasStamp(line)) {
            messages.emplace_back(line.substr(kStampWithBlank));
        } else {
            ADD_FAILURE() << "line without a well-formed stamp: \"" << line << "\"";
            messages.emplace_back(line);
        }
        // Skips the line and its line-end character.
        bytes.remove_prefix(end + 1);
    }
    return messages;
}

}  // namespace

std::vector<std::string> ConsoleMessages(std::string_view output) { return stampedMessages(output, '\n'); }

std::vector<std::string> LogFileMessages(std::string_view bytes) { return stampedMessages(bytes, '\r'); }
