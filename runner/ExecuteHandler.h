#pragma once
// The runner's handlers for the script engine's four events: failures become
// an error line pair and the run's error state; with -T every executed
// statement and every result row becomes a trace line; an interrupt stops the
// run before its next statement.

#include <cstdint>
#include <string>
#include <string_view>

class TIBScriptEngine;
class TIBScriptStatement;

class TExecuteHandler {
public:
    static void ScriptError(TIBScriptEngine& Sender, int32_t StatementNo, int32_t Line, std::string_view Statement,
                            int32_t SQLCode, const std::string& Msg, bool& doRollBack, bool& Stop);
    static void StatementDone(TIBScriptEngine& Sender, int32_t Line, int32_t StatementNo, TIBScriptStatement& Stmt);
    static void StatementResult(TIBScriptEngine& Sender, const std::string& Value);
};
