#pragma once
// TIBScriptEngine runs one SQL script on one database connection: it loads the
// text, splits it into statements and conditional directives, and executes the
// statements inside transactions it manages, reporting through three events
// and asking a fourth whether to stop.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ScriptDirective.h"
#include "engine/ScriptStatementList.h"
#include "engine/TextStream.h"

class TZConnection;
class TZQuery;
class TIBScriptEngine;

using TOnIBScriptEngineError =
    std::function<void(TIBScriptEngine& Sender, int32_t StatementNo, int32_t Line, std::string_view Statement,
                       int32_t SQLCode, const std::string& Msg, bool& doRollBack, bool& Stop)>;
using TOnIBScriptStatementExecute =
    std::function<void(TIBScriptEngine& Sender, int32_t Line, int32_t StatementNo, TIBScriptStatement& Stmt)>;
using TOnIBScriptStatementResult = std::function<void(TIBScriptEngine& Sender, const std::string& Value)>;
using TOnIBScriptCheckStop = std::function<void(TIBScriptEngine& Sender, bool& Stop)>;

// How the last ExecuteScript ended.
enum class TScriptRunEnd {
    NotStarted,      // not run yet, or it failed before its first statement (a malformed script)
    Completed,       // every statement walked, and the work left open committed
    Stopped,         // a failure or OnCheckStop ended it; the open work was rolled back
    ConnectionLost,  // a failure that took the connection with it ended it
    Failed,          // an error left it after it started: a failing final commit, a handler's exception
};

class TIBScriptEngine {
public:
    TIBScriptEngine();
    ~TIBScriptEngine();
    TIBScriptEngine(const TIBScriptEngine&) = delete;
    TIBScriptEngine& operator=(const TIBScriptEngine&) = delete;

    // The loaded text.
    const TTextStream& Script() const { return FScript; }
    TZConnection* Database() const { return FDatabase; }
    void SetDatabase(TZConnection* database) { FDatabase = database; }

    // Events; an empty function is an unassigned event.
    TOnIBScriptStatementExecute AfterStatementExecute;
    TOnIBScriptStatementResult OnStatementResult;
    TOnIBScriptEngineError OnExecuteError;
    // Asked before each statement and before the final commit, with Stop
    // handed in false: true ends the run there as a stop after a failure
    // does (the open transaction is rolled back, nothing more runs). The
    // runner answers true once it was interrupted.
    TOnIBScriptCheckStop OnCheckStop;

    // Clear, ExecuteScript, LoadFromFile, ParseScript and SetScriptText
    // replace or free what a run reads: called from an event handler while
    // ExecuteScript runs, each raises Exception and changes nothing.

    // Empties the statement list, then the directive list.
    void Clear();
    // Binds the query to Database, clears, parses the loaded text and runs it.
    void ExecuteScript();
    // Reads a script file into Script without parsing it. Raises EFOpenError
    // when the file cannot be opened, EStreamError when it cannot be read or
    // is 2 GiB or more, Exception when it holds a NUL byte, std::bad_alloc
    // when memory runs out; the text loaded before then stays.
    void LoadFromFile(const std::string& fileName);

    // How the last ExecuteScript ended. Once it has Completed, its work is
    // committed: nothing that comes later can stop any of it.
    TScriptRunEnd RunEnd() const { return FRunEnd; }
    // The last ExecuteScript ended because its connection was lost, as the
    // failure's codes told: such a failure ends the run whatever the error
    // handler answers, since nothing more can reach the database.
    bool ConnectionLost() const { return FRunEnd == TScriptRunEnd::ConnectionLost; }

    // The statements and directives of the last parse.
    const TIBScriptStatementList& Statements() const { return FStatements; }
    const TIBScriptDirectiveList& Directives() const { return FDirectives; }

    // Fills the statement and directive lists from the loaded text; raises
    // Exception for a malformed script. Called by ExecuteScript; public so
    // that the parse can be checked without a database.
    void ParseScript();

    // Replaces the loaded text (what LoadFromFile stores).
    void SetScriptText(std::string text);

private:
    void refuseWhileRunning(std::string_view operation) const;
    void clearLists();

    TZConnection* FDatabase = nullptr;
    std::unique_ptr<TZQuery> FQuery;
    TTextStream FScript;
    TIBScriptDirectiveList FDirectives;
    TIBScriptStatementList FStatements;
    TScriptRunEnd FRunEnd = TScriptRunEnd::NotStarted;
    bool FRunning = false;  // inside ExecuteScript's statement loop
};
