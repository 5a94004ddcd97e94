#pragma once
// TIBScriptEngine runs one SQL script on one database connection: it loads the
// text, splits it into statements and conditional directives, and executes the
// statements inside transactions it manages, reporting through three events.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// One parsed statement.
class TIBScriptStatement {
public:
    std::string_view FSQL;                     // the text as the parser assembled it, held by the list
    int32_t FLine = 0;                         // line on which the statement was completed
    bool FInElse = false;                      // lies after that directive's "{$ELSE}"
    TIBScriptDirective* FDirective = nullptr;  // innermost open directive, not owned

    // Carries the statement out; raises on failure.
    void Execute(TZQuery& query, TIBScriptEngine& engine);
};

// The statements of a parse, handed out by address, and the texts they point
// into. A script may hold millions of statements: they are stored in blocks,
// not allocated one by one, and their texts are mostly stretches of the
// loaded script.
class TIBScriptStatementList {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = const TIBScriptStatement*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = const TIBScriptStatement*;

        const_iterator() = default;
        const_iterator(const TIBScriptStatementList* list, size_t index) : list_(list), index_(index) {}
        const TIBScriptStatement* operator*() const { return (*list_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++index_;
            return before;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        const TIBScriptStatementList* list_ = nullptr;
        size_t index_ = 0;
    };

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const TIBScriptStatement* operator[](size_t index) const { return &blocks_[index / kBlock][index % kBlock]; }
    TIBScriptStatement* operator[](size_t index) { return &blocks_[index / kBlock][index % kBlock]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    TIBScriptStatement& Add() {
        if (size_ == blocks_.size() * kBlock) blocks_.push_back(std::make_unique<TIBScriptStatement[]>(kBlock));
        const size_t index = size_++;
        return blocks_[index / kBlock][index % kBlock];
    }
    // Keeps what holds a loaded script whose stretches statement texts are,
    // whatever is loaded after it.
    void KeepScript(std::shared_ptr<const void> holder);
    // Keeps a statement text that is no stretch of the script; the kept text.
    std::string_view KeepText(std::string text) { return texts_.emplace_back(std::move(text)); }
    void clear();

private:
    static constexpr size_t kBlock = 1024;
    std::vector<std::unique_ptr<TIBScriptStatement[]>> blocks_;
    size_t size_ = 0;
    std::vector<std::shared_ptr<const void>> scripts_;
    std::deque<std::string> texts_;  // a deque: a text, however short, never moves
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

    // Empties the statement list, then the directive list.
    void Clear();
    // Binds the query to Database, clears, parses the loaded text and runs it.
    void ExecuteScript();
    // Reads a script file into Script without parsing it. Raises EFOpenError.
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
    void SetScriptText(std::string text) { FScript.SetText(std::move(text)); }

private:
    TZConnection* FDatabase = nullptr;
    std::unique_ptr<TZQuery> FQuery;
    TTextStream FScript;
    TIBScriptDirectiveList FDirectives;
    TIBScriptStatementList FStatements;
    bool FConnectionLost = false;
};
