#include "runner/ExecuteHandler.h"

#include "engine/ScriptEngine.h"
#include "runner/Settings.h"
#include "runner/WriteLog.h"

void TExecuteHandler::ScriptError(TIBScriptEngine&, int32_t, int32_t Line, const std::string& Statement, int32_t SQLCode,
                                  const std::string& Msg, bool&, bool& Stop) {
    // Every failure rolls back (doRollBack stays as the engine set it); -N only decides whether to go on.
    WasError = true;
    Stop = !NoStop;
    WriteLog("Statement: " + Statement, 7);
    WriteLog("Error in script at line " + std::to_string(Line) + ", SQL code " + std::to_string(SQLCode) + ": " + Msg,
             12);
}

void TExecuteHandler::StatementDone(TIBScriptEngine&, int32_t Line, int32_t StatementNo, TIBScriptStatement& Stmt) {
    WriteLog(">> " + Stmt.FSQL, 7);
    WriteLog("Done statement " + std::to_string(StatementNo) + ", line " + std::to_string(Line), 2);
}

void TExecuteHandler::StatementResult(TIBScriptEngine&, const std::string& Value) { WriteLog(">> " + Value, 7); }
