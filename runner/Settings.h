#pragma once
// The runner's process-wide settings and state: written by the option loop,
// read by the run, the event handlers and the line writer. The only global
// state of the program.

#include <atomic>
#include <string>

#include "common/DateTime.h"
#include "runner/LogFile.h"

// What the console layer knows about standard output.
struct ConsoleState {
    bool checked = false;     // isTerminal has been looked up
    bool isTerminal = false;  // colour sequences are sent only to a terminal
    int colour = 7;           // the foreground colour in force
};

struct RunnerSettings {
    bool Silent = false;      // -S
    bool ErrorsOnly = false;  // -E
    bool NoStop = false;      // -N
    bool Trace = false;       // -T
    bool WasError = false;    // an error was reported; the exit status is 1
    std::string ScriptFile;
    std::string LogFile;
    LogFileHandle LogStream;      // while open, every line goes here and none to the console
    bool LogWriteFailed = false;  // the first failed log write has been reported
    std::string UserName = "SYSDBA";
    std::string UserPassword = DefaultPassword();  // never written to console or log
    std::string ClientLib;                         // reported only
    std::string ConnectString;                     // normalised by -D
    std::string Charset = "UTF8";
    int Dialect = 3;  // reported only
    TDateTime StartTime = 0;
    // SIGINT or SIGTERM, once one has come (0 until then); written by the
    // interrupt watch, from its own thread or the run's (runner/Interrupt.h).
    std::atomic<int> InterruptSignal{0};
    ConsoleState Console;

    // ISC_PASSWORD when set (as Firebird's own tools do), else the build setting.
    static std::string DefaultPassword();
};

RunnerSettings& Settings();
