#pragma once
// Named pipes that hold veskrun at a point the test chooses, instead of a
// clock: the script it reads (held in its loading until the test hands the
// text over) and the log it writes (held in writing a line longer than the
// pipe holds, until the test reads on). Every wait of the test ends when the
// run ends: the thread that ran it calls Abandon() (support/BackgroundRun.h).

#include <atomic>
#include <filesystem>
#include <string>
#include <string_view>

class HeldScript {
public:
    explicit HeldScript(std::filesystem::path path);  // makes the named pipe
    ~HeldScript();
    HeldScript(const HeldScript&) = delete;
    HeldScript& operator=(const HeldScript&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Blocks until the program has opened the script: it then waits for the
    // text. False when the run ended first.
    bool WaitForReader();
    // Hands the program its script and lets it go on.
    void Release(const std::string& text);
    // The run is over: a wait now or later returns at once.
    void Abandon() noexcept;

private:
    std::filesystem::path path_;
    std::atomic<bool> abandoned_{false};
    int writer_ = -1;
    int abandonReader_ = -1;  // opened by Abandon(), to free a blocked WaitForReader
};

class HeldLog {
public:
    // Makes the named pipe and opens its reading end; the pipe then holds no
    // more than one page, so that a longer line holds the program in writing
    // it until the test reads on.
    explicit HeldLog(std::filesystem::path path);
    ~HeldLog();
    HeldLog(const HeldLog&) = delete;
    HeldLog& operator=(const HeldLog&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // Reads until `text` has arrived, no further than a few bytes past it:
    // when `text` begins a line too long for the pipe, the program is then
    // writing that line. False when the run ended first.
    bool ReadUntil(std::string_view text);
    // Reads the rest, up to the program's end; returns all that was read.
    const std::string& ReadToEnd();
    // The run is over: reads that wait for more return once the pipe is empty.
    void Abandon() noexcept;

private:
    // Reads one piece; false at the end.
    bool readMore();

    std::filesystem::path path_;
    int reader_ = -1;
    int wake_ = -1;  // an eventfd that Abandon() sets
    std::string read_;
};
