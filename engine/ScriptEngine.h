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

#include "engine/ScriptStatementList.h"
#include "engine/TextStream.h"

class TZConnection;
class TZQuery;
class TIBScriptEngine;

// A position in the script text.
struct TStreamPoint {
    int32_t Line = 1;
    int32_t Pos = 0;
    int64_t Offset = 0;
};

// One conditional directive ("{$IFEXISTS " / "{$IFNOTEXISTS ").
class TIBScriptDirective {
public:
    std::string FText;        // the directive's query
    int32_t FIndex = 0;       // position in the engine's directive list
    int32_t FLine = 0;        // script line of the opening brace
    bool FNegate = false;     // true for "{$IFNOTEXISTS "
    bool FEvaluated = false;  // the query has run successfully in this run
    bool FResult = false;     // true selects the statements before "{$ELSE}"

    // Runs the query on the given query object and records the answer.
    void Evaluate(TZQuery& query);
};

using TIBScriptDirectiveList = std::vector<std::unique_ptr<TIBScriptDirective>>;

using TOnIBScriptEngineError =
    std::function<void(TIBScriptEngine& Sender, int32_t StatementNo, int32_t Line, std::string_view Statement,
                       int32_t SQLCode, const std::string& Msg, bool& doRollBack, bool& Stop)>;
using TOnIBScriptStatementExecute =
    std::function<void(TIBScriptEngine& Sender, int32_t Line, int32_t StatementNo, TIBScriptStatement& Stmt)>;
using TOnIBScriptStatementResult = std::function<void(TIBScriptEngine& Sender, const std::string& Value)>;
using TOnIBScriptCheckStop = std::function<void(TIBScriptEngine& Sender, bool& Stop)>;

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

    // The last ExecuteScript ended because its connection was lost, as the
    // failure's codes told: such a failure ends the run whatever the error
    // handler answers, since nothing more can reach the database.
    bool ConnectionLost() const { return FConnectionLost; }

    // The statements and directives of the last parse.
    const TIBScriptStatementList& Statements() const { return FStatements; }
    const TIBScriptDirectiveList& Directives() const { return FDirectives; }

    // "at line <Line>, pos <Pos>"
    static std::string PositionText(const TStreamPoint& point);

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
    bool FConnectionLost = false;
    bool FRunning = false;  // inside ExecuteScript's statement loop
};
