#include "runner/RunMain.h"

#include <array>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "common/Exceptions.h"
#include "runner/CommandLine.h"
#include "runner/Interrupt.h"
#include "runner/LogWriter.h"
#include "runner/RunScript.h"
#include "runner/Settings.h"

namespace {

constexpr std::string_view kBanner = "Veskel veskrun - Firebird SQL script runner";

constexpr std::array<std::string_view, 13> kUsage = {
    "Run: veskrun.exe script_filename [options]",
    "",
    "-S = Silent mode",
    "-V<filename> = Verbose mode, log file will be overwritten",
    "-v<filename> = Verbose mode, log file will be appended if existed",
    "-E = Will show only error messages",
    "-N = If error happens, will continue script execution",
    "-D<connectstring> = Provide connection string for database",
    "-U<username> = User name for connection",
    "-P<password> = Password for connection",
    "-C<charset> = Charset for connection, defaults to UTF8",
    "-l<libname> = Forced client library (otherwise is autodetected)",
    "-L<level> = Connection dialect level (1, 2 or 3)",
};

bool isSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// The environment's locale; text is UTF-8 when the environment names none.
void setUpLocale() {
    std::setlocale(LC_ALL, "");
    if (!isSet("LC_ALL") && !isSet("LC_CTYPE") && !isSet("LANG")) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// A console pipe closed by its reader (veskrun ... | head), or a log file
// that reaches the file size limit, must not kill the run halfway through a
// transaction: the write fails instead, and the writers report and go on.
void ignoreOutputSignals() {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

// A file, not a directory; symbolic links are followed.
bool fileExists(const std::string& name) {
    struct stat info {};
    return ::stat(name.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// The start-up and the run; returns the status of an early ending.
std::optional<int> startAndRun(int argc, char** argv, InterruptWatch& interrupts) {
    const std::vector<std::string> copied(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    BlankSecrets(argc, argv);  // as isql does
    const std::vector<std::string_view> arguments(copied.begin(), copied.end());
    if (auto status = ApplyArguments(arguments)) return status;

    RunnerSettings& settings = Settings();
    if (!settings.Silent && !settings.ErrorsOnly) {
        WriteLog(kBanner, kColourNormal);
        WriteLog("", kColourNormal);
    }
    if (settings.ScriptFile.empty()) {
        if (!settings.Silent) {
            for (const std::string_view line : kUsage) WriteLog(line, kColourNormal);
        }
        return 0;
    }
    if (!fileExists(settings.ScriptFile)) {
        WriteLog("Script file [" + settings.ScriptFile + "] does not exist", kColourError);
        return 1;
    }
    RunScript(interrupts);
    return std::nullopt;
}

// The outer handler's line; a failure to write it must not escape.
void reportError(std::string_view className, std::string_view message) noexcept {
    try {
        WriteErrorLine(className, message);
    } catch (...) {
    }
}

}  // namespace

int RunMain(int argc, char** argv) {
    setUpLocale();
    ignoreOutputSignals();
    try {
        RunnerSettings& settings = Settings();
        try {
            // First: before the client library starts threads of its own, and
            // so that a signal at any time is the watch's.
            InterruptWatch interrupts;
            if (auto status = startAndRun(argc, argv, interrupts)) return *status;
        } catch (const EAbort&) {
            settings.WasError = true;
        } catch (const Exception& error) {
            settings.WasError = true;
            reportError(error.ClassName(), error.Message());
        } catch (const std::bad_alloc&) {
            settings.WasError = true;
            reportError("EOutOfMemory", "Out of memory");
        } catch (const std::exception& error) {
            settings.WasError = true;
            reportError("Exception", error.what());
        } catch (...) {
            settings.WasError = true;
            reportError("Exception", "Unknown error");
        }
        return settings.WasError ? 1 : 0;
    } catch (...) {
        return 1;  // the settings themselves could not be set up
    }
}
