// The second half of a run: connection set-up and report, the engine run, the
// summary and the clean-up. Whatever it does not report itself it raises to
// RunMain's outer handler.

#include "runner/RunScript.h"

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "common/DateTime.h"
#include "common/Exceptions.h"
#include "db/ZConnection.h"
#include "engine/ScriptEngine.h"
#include "runner/ExecuteHandler.h"
#include "runner/Interrupt.h"
#include "runner/LogWriter.h"
#include "runner/Settings.h"

namespace {

bool isRegularFile(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The client library name for the report only: a Windows client beside the
// executable is named, otherwise the database layer finds the library itself.
std::string detectClientLibrary() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::filesystem::path dir = ec ? std::filesystem::path() : exe.parent_path();
    for (const char* name : {"fbclient.dll", "gds32.dll"}) {
        if (isRegularFile(dir.empty() ? std::filesystem::path(name) : dir / name)) return name;
    }
    return "autodetect";
}

// Releases the engine before the connection, after rolling back whatever is
// still open; failures of that roll-back change nothing.
class RunResources {
public:
    RunResources() : connection(std::make_unique<TZConnection>()), engine(std::make_unique<TIBScriptEngine>()) {}
    ~RunResources() {
        try {
            if (connection->TransactionOpen()) connection->Rollback();
        } catch (...) {
        }
        engine.reset();
        connection.reset();
    }
    RunResources(const RunResources&) = delete;
    RunResources& operator=(const RunResources&) = delete;

    std::unique_ptr<TZConnection> connection;
    std::unique_ptr<TIBScriptEngine> engine;
};

// The line that tells an interrupted run, in the error colour; true when there was one.
bool reportInterrupt(InterruptWatch& interrupts) {
    const int signal = interrupts.Received();
    if (signal == 0) return false;
    Settings().WasError = true;
    WriteLog(std::string("Script execution interrupted by ") + SignalName(signal), kColourError);
    return true;
}

void reportCompletedWithErrors() {
    Settings().WasError = true;
    WriteLog("Completed with errors.", kColourError);
}

// A failure that leaves the run after it has started, a failing commit above
// all: the database holds what was committed before it, so the run ends
// with errors.
[[noreturn]] void endFailed(const Exception& error, InterruptWatch& interrupts, bool started) {
    interrupts.Disarm();
    Settings().WasError = true;
    WriteErrorLine(error.ClassName(), error.Message());
    if (started) {
        reportInterrupt(interrupts);
        reportCompletedWithErrors();
    }
    throw EAbort();
}

}  // namespace

void RunScript(InterruptWatch& interrupts) {
    RunnerSettings& settings = Settings();
    RunResources run;
    TZConnection& connection = *run.connection;
    TIBScriptEngine& engine = *run.engine;

    connection.SetProtocol("firebird");
    connection.SetUser(settings.UserName);
    connection.SetPassword(settings.UserPassword);
    connection.SetDatabase(settings.ConnectString);
    connection.SetClientCodepage(settings.Charset);

    if (settings.ClientLib.empty()) settings.ClientLib = detectClientLibrary();

    if (!settings.Silent) WriteLog("Script: " + settings.ScriptFile, kColourNormal);
    if (!settings.Silent && !settings.ErrorsOnly) {
        WriteLog("Database: " + settings.ConnectString, kColourNormal);
        WriteLog("Connect using: " + settings.ClientLib, kColourNormal);
        WriteLog("SQL dialect: " + std::to_string(settings.Dialect), kColourNormal);
    }

    connection.Connect();
    interrupts.Arm(connection.CancelHandle());
    if (!settings.Silent && !settings.ErrorsOnly) WriteLog("Database connected succesfully", kColourGreen);
    // Interrupted before anything ran (while connecting, say): nothing runs.
    if (reportInterrupt(interrupts)) {
        interrupts.Disarm();
        reportCompletedWithErrors();
        return;
    }

    settings.StartTime = Now();

    engine.SetDatabase(&connection);
    engine.OnExecuteError = &TExecuteHandler::ScriptError;
    engine.OnCheckStop = [&interrupts](TIBScriptEngine&, bool& Stop) { Stop = interrupts.Received() != 0; };
    if (settings.Trace) {
        engine.AfterStatementExecute = &TExecuteHandler::StatementDone;
        engine.OnStatementResult = &TExecuteHandler::StatementResult;
    }

    engine.LoadFromFile(settings.ScriptFile);

    try {
        engine.ExecuteScript();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        endFailed(e, interrupts, engine.RunEnd() != TScriptRunEnd::NotStarted);
    }
    interrupts.Disarm();

    // A signal that came once the engine had committed its work stopped
    // nothing. Before that, as after a lost connection, the run ends with
    // errors, -N or not: what followed never ran.
    const bool interrupted = engine.RunEnd() != TScriptRunEnd::Completed && reportInterrupt(interrupts);
    if ((!settings.WasError || settings.NoStop) && !engine.ConnectionLost() && !interrupted) {
        WriteLog("Script execution completed (total statements: " + std::to_string(engine.Statements().size()) +
                     ", execution time " + FormatDuration(Now() - settings.StartTime) + "), committing...",
                 kColourGreen);
        try {
            if (connection.TransactionOpen()) connection.Commit();
        } catch (const Exception& e) {
            endFailed(e, interrupts, true);
        }
        WriteLog("Done.", kColourDone);
    } else {
        reportCompletedWithErrors();
    }
}
