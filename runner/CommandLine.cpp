#include "runner/CommandLine.h"

#include <cstring>

#include "runner/LocalFiles.h"
#include "runner/LogWriter.h"
#include "runner/Settings.h"

namespace {

constexpr int kOptionError = 1;

// The script and the database as the whole command line names them. The log
// file is opened (and emptied) when its option is met, possibly before these
// are read, and must be neither.
struct NamedFiles {
    std::string script;
    std::string database;
};

NamedFiles namedByCommandLine(std::span<const std::string_view> arguments) {
    NamedFiles named;
    std::string connectString;
    for (const std::string_view argument : arguments) {
        if (argument.starts_with("-D")) {
            connectString = NormaliseConnectString(argument.substr(2));
        } else if (!argument.starts_with("-")) {
            named.script = argument;
        }
    }
    named.database = DatabasePath(connectString);
    return named;
}

// The script, the database as -D names it, or any Firebird database (an alias
// or a server's relative path cannot be followed to its file).
bool mustNotBeTheLog(const LogFileHandle& log, const NamedFiles& named) {
    return log.IsFile(named.script) || log.IsFile(named.database) || IsDatabaseHead(log.Head(kDatabaseHeadSize));
}

// Opens the log file of -V (create) or -v (append); a second one is refused
// inside the first file, which is then closed.
std::optional<int> openLogFile(std::string_view fileName, bool append, const NamedFiles& named) {
    RunnerSettings& settings = Settings();
    if (settings.LogStream.IsOpen()) {
        WriteLog("Log file parameter specified second time", kColourError);
        settings.LogStream.Close();
        return kOptionError;
    }
    const std::string name(fileName);
    // Looked at through the open descriptor, before a byte of it changes:
    // the name cannot lead to another file between the test and the writing.
    LogFileHandle log = append ? LogFileHandle::Append(name) : LogFileHandle::Create(name);
    if (mustNotBeTheLog(log, named)) {
        WriteLog("Log file must not be the script or the database file", kColourError);
        return kOptionError;
    }
    if (!append) log.Empty(name);
    settings.LogFile = name;
    settings.LogStream = std::move(log);
    return std::nullopt;
}

std::optional<int> applyArgument(std::string_view argument, const NamedFiles& named) {
    RunnerSettings& settings = Settings();
    if (argument == "-S") {
        settings.Silent = true;
    } else if (argument == "-E") {
        settings.ErrorsOnly = true;
    } else if (argument == "-N") {
        settings.NoStop = true;
    } else if (argument == "-T") {
        settings.Trace = true;
    } else if (argument.starts_with("-V")) {
        return openLogFile(argument.substr(2), false, named);
    } else if (argument.starts_with("-v")) {
        return openLogFile(argument.substr(2), true, named);
    } else if (argument.starts_with("-D")) {
        settings.ConnectString = NormaliseConnectString(argument.substr(2));
    } else if (argument.starts_with("-U")) {
        settings.UserName = argument.substr(2);
    } else if (argument.starts_with("-P")) {
        settings.UserPassword = argument.substr(2);
    } else if (argument.starts_with("-l")) {
        settings.ClientLib = argument.substr(2);
    } else if (argument.starts_with("-C")) {
        settings.Charset = argument.substr(2);
    } else if (argument.starts_with("-L")) {
        const std::string_view level = argument.substr(2);
        if (level != "1" && level != "2" && level != "3") {
            WriteLog("Database dialect must be 1, 2 or 3 only", kColourError);
            return kOptionError;
        }
        settings.Dialect = level[0] - '0';
    } else if (argument.starts_with("-")) {
        WriteLog("Unknown parameter: " + std::string(argument), kColourError);
        return kOptionError;
    } else {
        settings.ScriptFile = argument;
    }
    return std::nullopt;
}

// A bare -P followed by an argument that is not an option: a password
// written apart, as isql takes it. Read as the options are defined, the
// password would become the script name and be printed.
bool passwordWrittenApart(std::string_view argument, std::optional<std::string_view> next) {
    return argument == "-P" && next && !next->starts_with('-');
}

}  // namespace

std::optional<int> ApplyArguments(std::span<const std::string_view> arguments) {
    // Refused before anything is written, the log file's emptying included.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (passwordWrittenApart(arguments[i], arguments[i + 1])) {
            WriteLog("Option -P takes its value in the same argument: -P<password>", kColourError);
            return kOptionError;
        }
    }
    const NamedFiles named = namedByCommandLine(arguments);
    for (const std::string_view argument : arguments) {
        if (auto status = applyArgument(argument, named)) return status;
    }
    return std::nullopt;
}

std::string NormaliseConnectString(std::string_view value) {
    if (value.starts_with(':')) value.remove_prefix(1);
    std::string result(value);
    if (result.starts_with('/')) result.insert(0, "127.0.0.1:");
    return result;
}

void BlankSecrets(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-P", 2) == 0) std::memset(argv[i] + 2, ' ', std::strlen(argv[i] + 2));
        if (i + 1 < argc && passwordWrittenApart(argv[i], argv[i + 1])) {
            ++i;
            std::memset(argv[i], ' ', std::strlen(argv[i]));
        }
    }
}
