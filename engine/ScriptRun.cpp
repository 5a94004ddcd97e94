// The run of a loaded script: parse, walk the statements inside the engine's
// transactions, decide directives by their queries, report through the events.

#include <optional>
#include <string>

#include "common/Exceptions.h"
#include "db/ConnectionLoss.h"
#include "db/ZConnection.h"
#include "db/ZQuery.h"
#include "engine/QueryConnection.h"
#include "engine/ScriptEngine.h"
#include "engine/ScriptParameters.h"

namespace {

void rollbackQuietly(TZConnection& connection) {
    try {
        if (connection.InTransaction()) connection.Rollback();
    } catch (const Exception&) {
    }
}

// Set for as long as it lives.
class RunningFlag {
public:
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& flag_;
};

bool branchTaken(const TIBScriptStatement& statement) {
    return statement.FDirective == nullptr || statement.FDirective->FResult != statement.FInElse;
}

bool stopAsked(TIBScriptEngine& engine) {
    bool stop = false;
    if (engine.OnCheckStop) engine.OnCheckStop(engine, stop);
    return stop;
}

// A failed step: its message, and whether the connection went with it.
struct Failure {
    std::string message;
    bool connectionLost = false;
};

Failure failureOf(const Exception& error) {
    const auto* database = dynamic_cast<const EZDatabaseError*>(&error);
    return {error.Message(), database != nullptr && IsConnectionLoss(*database)};
}

}  // namespace

void TIBScriptDirective::Evaluate(TZQuery& query) {
    TZConnection& connection = ConnectionOf(query);
    if (!connection.InTransaction()) connection.StartTransaction();
    query.SetParamCheck(true);
    query.SetSQLView(FText);
    RequireNoParameters(query);
    query.Open();
    FEvaluated = true;
    FResult = !query.Eof() != FNegate;
    query.Close();
}

void TIBScriptEngine::ExecuteScript() {
    refuseWhileRunning("ExecuteScript");
    if (FDatabase == nullptr) throw Exception("No database connection is assigned to the script engine");
    TZConnection& connection = *FDatabase;
    FQuery->SetConnection(FDatabase);
    FRunEnd = TScriptRunEnd::NotStarted;
    Clear();
    ParseScript();
    // From here on the handlers run: they must not free the statements the loop reads.
    const RunningFlag running(FRunning);

    // A transaction the caller left open is used as it is.
    if (!connection.TransactionOpen()) connection.StartTransaction();

    try {
        bool stopped = false;
        TScriptRunEnd end = TScriptRunEnd::Stopped;
        const int32_t lastNumber = static_cast<int32_t>(FStatements.size()) - 1;
        for (int32_t number = 0; number <= lastNumber && !stopped; ++number) {
            if (stopAsked(*this)) {
                stopped = true;
                break;
            }
            TIBScriptStatement& statement = *FStatements[static_cast<size_t>(number)];

            if (TIBScriptDirective* directive = statement.FDirective; directive != nullptr && !directive->FEvaluated) {
                std::optional<Failure> failure;
                try {
                    directive->Evaluate(*FQuery);
                } catch (const Exception& e) {
                    failure = failureOf(e);
                }
                if (failure && (OnExecuteError || failure->connectionLost)) {
                    // A directive that cannot be decided ends the run, whatever the handler answers.
                    bool doRollBack = true;
                    bool stop = true;
                    if (OnExecuteError) {
                        OnExecuteError(*this, -1, directive->FLine, directive->FText, 0, failure->message, doRollBack,
                                       stop);
                    }
                    if (failure->connectionLost) end = TScriptRunEnd::ConnectionLost;
                    stopped = true;
                    break;
                }
            }

            if (!branchTaken(statement)) continue;

            std::optional<Failure> failure;
            try {
                statement.Execute(*FQuery, *this);
            } catch (const Exception& e) {
                failure = failureOf(e);
            }
            bool stop = false;
            if (failure && OnExecuteError) {
                bool doRollBack = true;
                stop = true;
                OnExecuteError(*this, number, statement.FLine, statement.FSQL, 0, failure->message, doRollBack, stop);
                if (doRollBack) rollbackQuietly(connection);
            }
            // Nothing more can reach the database once the connection is gone, whatever the handler said.
            if (stop || (failure && failure->connectionLost)) {
                if (failure->connectionLost) end = TScriptRunEnd::ConnectionLost;
                stopped = true;
                break;
            }

            if (AfterStatementExecute) AfterStatementExecute(*this, statement.FLine, number, statement);
        }
        // Only the end of the list commits; a stop leaves the open work to the roll-back.
        if (!stopped && !stopAsked(*this)) {
            if (connection.TransactionOpen()) connection.Commit();
            end = TScriptRunEnd::Completed;
        }
        FRunEnd = end;
    } catch (...) {
        FRunEnd = TScriptRunEnd::Failed;
        rollbackQuietly(connection);
        throw;
    }
    rollbackQuietly(connection);
}
