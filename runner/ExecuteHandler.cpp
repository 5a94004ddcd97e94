#include "runner/ExecuteHandler.h"

#include "engine/ScriptEngine.h"
#include "runner/LogWriter.h"
#include "runner/Settings.h"

void TExecuteHandler::ScriptError(TIBScriptEngine&, int32_t, int32_t Line, std::string_view Statement, int32_t SQLCode,
                                  const std::string& Msg, bool&, bool& Stop) {
    // Every failure rolls back (doRollBack stays as the engine set it); -N only decides whether to go on,
    // and an interrupted run never does.
    RunnerSettings& settings = Settings();
    settings.WasError = true;
    Stop = !settings.NoStop || settings.InterruptSignal != 0;
    WriteLog("Statement: ", Statement, kColourNormal);
    WriteLog("Error in script at line " + std::to_string(Line) + ", SQL code " + std::to_string(SQLCode) + ": " + Msg,
             kColourError);
}

void TExecuteHandler::StatementDone(TIBScriptEngine&, int32_t Line, int32_t StatementNo, TIBScriptStatement& Stmt) {
    WriteLog(">> ", Stmt.FSQL, kColourNormal);
    WriteLog("Done statement " + std::to_string(StatementNo) + ", line " + std::to_string(Line), kColourGreen);
}

void TExecuteHandler::StatementResult(TIBScriptEngine&, const std::string& Value) {
    WriteLog(">> ", Value, kColourNormal);
}
