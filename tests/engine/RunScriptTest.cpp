// Whole script runs on a real database: the events in order, and what the
// database holds afterwards (committed or rolled back).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/Exceptions.h"
#include "db/ZConnection.h"
#include "engine/ScriptEngine.h"
#include "support/Credentials.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

namespace {

// How the error handler answers, or no handler at all.
enum class OnError { StopRollBack, GoOnRollBack, GoOnKeep, StopKeep, Unassigned };

// One run of a script against a database made by isql with kSetup. In events, N is the statement's
// zero-based number among all parsed statements, skipped ones included, and L is its line. In the
// directives case, statements 2, 5 and 6 fall in branches not taken and leave gaps from "done 0@1"
// to "done 7@17". A failing directive query reports number -1 with the directive's line.
struct RunCase {
    const char* name;
    const char* script;
    OnError onError;
    std::vector<std::string> events;  // "done N@L", "row TEXT", "error N@L"
    const char* check;                // one-column query read afterwards through isql
    const char* expected;             // its values, one per line
};

// Each case's database is made and loaded by isql before the engine connects, so the table and its
// primary key are committed before any script runs.
const char* kSetup = "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n";

// Collects each handler call as one string in call order, plus the messages given to
// OnExecuteError, for comparison with a case afterwards.
struct Recorder {
    std::vector<std::string> events;
    std::vector<std::string> messages;

    void attach(TIBScriptEngine& engine, OnError onError) {
        // This handler gets the line before the number, while OnExecuteError gets the number
        // before the line; both are written as "N@L".
        engine.AfterStatementExecute = [this](TIBScriptEngine&, int32_t line, int32_t no, TIBScriptStatement&) {
            events.push_back("done " + std::to_string(no) + "@" + std::to_string(line));
        };
        // The value is the engine's text for one row: "NAME=value" pairs joined by " | ", or
        // "<EOF>" for a query that returned no rows. Throwing on "B=boom" lets a case check that a
        // failing row handler fails its statement: "error 0@1" follows "row B=boom".
        engine.OnStatementResult = [this](TIBScriptEngine&, const std::string& value) {
            events.push_back("row " + value);
            if (value == "B=boom") throw Exception("the row handler failed");
        };
        // With no handler, the cases expect a failing statement to be passed over with no event
        // and no roll-back, so "1\n3\n" stays in T.
        if (onError == OnError::Unassigned) return;
        engine.OnExecuteError = [this, onError](TIBScriptEngine&, int32_t no, int32_t line, std::string_view,
                                                int32_t sqlCode, const std::string& msg, bool& doRollBack, bool& stop) {
            // The engine offers roll-back and stop as defaults and 0 as the SQL code; each call
            // checks this before answering.
            EXPECT_TRUE(doRollBack);
            EXPECT_TRUE(stop);
            EXPECT_EQ(sqlCode, 0);
            events.push_back("error " + std::to_string(no) + "@" + std::to_string(line));
            messages.push_back(msg);
            // Maps the enum to the two flags: StopRollBack sets both, GoOnRollBack only
            // doRollBack, StopKeep only stop, and GoOnKeep neither.
            doRollBack = onError == OnError::StopRollBack || onError == OnError::GoOnRollBack;
            stop = onError == OnError::StopRollBack || onError == OnError::StopKeep;
        };
    }
};

// Builds a new database per case and runs the script on a connection whose scope ends before the
// checks. It then reads c.check back and compares it with c.expected, one value per line.
void runCase(DbKind side, const RunCase& c) {
    SCOPED_TRACE(c.name);
    TestDatabase db(side, MadeBy::Isql);
    db.Isql(kSetup);
    Recorder recorder;
    {
        auto connection = db.Connect();
        TIBScriptEngine engine;
        engine.SetDatabase(connection.get());
        recorder.attach(engine, c.onError);
        engine.SetScriptText(c.script);
        engine.ExecuteScript();
        // Whatever the outcome, the engine has ended its transaction before ExecuteScript returns.
        EXPECT_FALSE(connection->InTransaction());
    }
    EXPECT_EQ(recorder.events, c.events);
    // Read after the connection and engine are gone, so it shows what the run left in the
    // database.
    EXPECT_EQ(db.Values(c.check), c.expected);
}

// The rows fix several rules. Rows are reported before their statement's "done". When the handler
// goes on, the failed statement still gets a "done" after its "error". A roll-back removes all
// uncommitted work, not just the failed statement: in "a failure rolls back and the run goes on",
// ID 1 is lost and only 3 stays. A run that ends normally commits at its end, which is why "1/1"
// shows in the second row.
const std::vector<RunCase> kRunCases = {
    {"empty script", "", OnError::StopRollBack, {}, "select count(*) from T", "0\n"},
    {"rows, a plain COMMIT between DDL and DML",
     "CREATE TABLE U (A INTEGER);\nCOMMIT;\nINSERT INTO U VALUES (1);\nINSERT INTO T VALUES (2, 'two');\n"
     "SELECT A FROM U;\nSELECT ID, NAME FROM T WHERE ID > 5;\n",
     OnError::StopRollBack,
     {"done 0@1", "done 1@2", "done 2@3", "done 3@4", "row A=1", "done 4@5", "row <EOF>", "done 5@6"},
     "select (select count(*) from U) || '/' || (select count(*) from T) from rdb$database",
     "1/1\n"},
    {"a failure stops and rolls back",
     "INSERT INTO T VALUES (1, 'a');\nINSERT INTO NOPE VALUES (2);\nINSERT INTO T VALUES (3, 'c');\n",
     OnError::StopRollBack,
     {"done 0@1", "error 1@2"},
     "select count(*) from T",
     "0\n"},
    {"a failure rolls back and the run goes on",
     "INSERT INTO T VALUES (1, 'a');\nINSERT INTO NOPE VALUES (2);\nINSERT INTO T VALUES (3, 'c');\n",
     OnError::GoOnRollBack,
     {"done 0@1", "error 1@2", "done 1@2", "done 2@3"},
     "select ID from T order by ID",
     "3\n"},
    {"a failure kept without roll-back",
     "INSERT INTO T VALUES (1, 'a');\nINSERT INTO NOPE VALUES (2);\nINSERT INTO T VALUES (3, 'c');\n",
     OnError::GoOnKeep,
     {"done 0@1", "error 1@2", "done 1@2", "done 2@3"},
     "select ID from T order by ID",
     "1\n3\n"},
    {"a stop discards uncommitted work whatever doRollBack says",
     "INSERT INTO T VALUES (1, 'a');\nINSERT INTO NOPE VALUES (2);\n",
     OnError::StopKeep,
     {"done 0@1", "error 1@2"},
     "select count(*) from T",
     "0\n"},
    {"no error handler: nothing rolled back",
     "INSERT INTO T VALUES (1, 'a');\nINSERT INTO NOPE VALUES (2);\nINSERT INTO T VALUES (3, 'c');\n",
     OnError::Unassigned,
     {"done 0@1", "done 1@2", "done 2@3"},
     "select ID from T order by ID",
     "1\n3\n"},
    {"COMMIT WORK keeps work before a later failure",
     "INSERT INTO T VALUES (1, 'a');\ncommit work;\nINSERT INTO T VALUES (2, 'b');\nINSERT INTO NOPE VALUES (2);\n",
     OnError::StopRollBack,
     {"done 0@1", "done 1@2", "done 2@3", "error 3@4"},
     "select ID from T order by ID",
     "1\n"},
    {"lower-case DML and server-run statements without columns work",
     "insert into T values (1, 'a');\nupdate T set NAME = 'b';\nCREATE GENERATOR G;\nCOMMIT;\nSET GENERATOR G TO 41;\n"
     "select gen_id(G, 1) as N from rdb$database;\n",
     OnError::StopRollBack,
     {"done 0@1", "done 1@2", "done 2@3", "done 3@4", "done 4@5", "row N=42", "done 5@6"},
     "select NAME from T",
     "b\n"},
    {"COMMIT and WORK apart go to the server, which commits",
     "INSERT INTO T VALUES (1, 'a');\nINSERT INTO T VALUES (2, 'b');\ndelete from T where ID = 2;\nCOMMIT\n  WORK;\n"
     "INSERT INTO NOPE VALUES (3);\n",
     OnError::StopRollBack,
     {"done 0@1", "done 1@2", "done 2@3", "done 3@5", "error 4@6"},
     "select ID from T",
     "1\n"},
    {"a ROLLBACK run by the server ends the transaction",
     "INSERT INTO T VALUES (1, 'a');\nROLLBACK;\nINSERT INTO T VALUES (2, 'b');\n",
     OnError::StopRollBack,
     {"done 0@1", "done 1@2", "done 2@3"},
     "select ID from T",
     "2\n"},
    {"INSERT RETURNING reports its row; UPDATE RETURNING is a command",
     "INSERT INTO T VALUES (7, 'x') RETURNING ID;\ninsert into T values (8, 'y') returning NAME;\n"
     "UPDATE T SET NAME = 'z' WHERE ID = 7 RETURNING NAME;\n",
     OnError::StopRollBack,
     {"row ID=7", "done 0@1", "row NAME=y", "done 1@2", "done 2@3"},
     "select NAME from T order by ID",
     "z\ny\n"},
    {"row text: NULL, names made unique",
     "SELECT CAST(NULL AS INTEGER) AS N, 'x' AS S, 1 AS \"COUNT\", 2 AS \"COUNT\" FROM RDB$DATABASE;\n",
     OnError::StopRollBack,
     {"row N=NULL | S=x | COUNT=1 | COUNT_1=2", "done 0@1"},
     "select count(*) from T",
     "0\n"},
    {"procedure and trigger bodies keep their :names",
     "SET TERM ^ ;\nCREATE PROCEDURE P (X INTEGER) RETURNS (Y INTEGER) AS\nBEGIN\n  Y = :X * 2;\n  SUSPEND;\nEND^\n"
     "CREATE TRIGGER TB FOR T BEFORE INSERT AS\nBEGIN\n  NEW.NAME = 'trg' || NEW.ID;\nEND^\nSET TERM ; ^\nCOMMIT;\n"
     "INSERT INTO T (ID) VALUES (5);\nSELECT Y FROM P(21);\nEXECUTE PROCEDURE P(1);\n",
     OnError::StopRollBack,
     {"done 0@6", "done 1@10", "done 2@12", "done 3@13", "row Y=42", "done 4@14", "done 5@15"},
     "select NAME from T",
     "trg5\n"},
    {"a failing row handler fails the statement",
     "SELECT 'boom' AS B FROM RDB$DATABASE;\nINSERT INTO T VALUES (1, 'a');\n",
     OnError::StopRollBack,
     {"row B=boom", "error 0@1"},
     "select count(*) from T",
     "0\n"},
    {"directives decide by their queries once, innermost first",
     "INSERT INTO T VALUES (1, 'a');\n"
     "{$IFEXISTS select 1 from T where ID = 1}\nINSERT INTO T VALUES (2, 'b');\n{$ELSE}\nINSERT INTO T VALUES (3, 'c');\n{$ENDIF}\n"
     "{$IFNOTEXISTS select 1 from T where ID = 10}\nINSERT INTO T VALUES (10, 'j');\nINSERT INTO T VALUES (11, 'k');\n"
     "{$IFEXISTS select 1 from T where ID = 99}\nINSERT INTO T VALUES (12, 'l');\n{$ENDIF}\n{$ENDIF}\n"
     "{$ifnotexists select 1 from rdb$database}\nINSERT INTO T VALUES (20, 'x');\n{$else}\nINSERT INTO T VALUES (21, 'y');\n{$endif}\n",
     OnError::StopRollBack,
     {"done 0@1", "done 1@3", "done 3@8", "done 4@9", "done 7@17"},
     "select ID from T order by ID",
     "1\n2\n10\n11\n21\n"},
    {"a failing directive query stops the run whatever the handler says",
     "INSERT INTO T VALUES (1, 'a');\n{$IFEXISTS select 1 from NOPE}\nINSERT INTO T VALUES (2, 'b');\n{$ENDIF}\n"
     "INSERT INTO T VALUES (3, 'c');\n",
     OnError::GoOnKeep,
     {"done 0@1", "error -1@2"},
     "select count(*) from T",
     "0\n"},
    {"a failing directive query without handler counts as false, and is tried again",
     "{$IFEXISTS select 1 from NOPE}\nINSERT INTO T VALUES (1, 'a');\n{$ELSE}\nINSERT INTO T VALUES (2, 'b');\n{$ENDIF}\n",
     OnError::Unassigned,
     {"done 1@4"},
     "select ID from T",
     "2\n"},
    {"after a roll-back the run's later work stays in the run's transaction",
     "INSERT INTO T VALUES (1, 'a');\nINSERT INTO NOPE VALUES (1);\nINSERT INTO T VALUES (3, 'c');\n"
     "INSERT INTO NOPE VALUES (2);\n{$IFEXISTS select 1 from T where ID = 3}\nINSERT INTO T VALUES (2, 'b');\n{$ELSE}\n"
     "INSERT INTO T VALUES (4, 'd');\n{$ENDIF}\nINSERT INTO NOPE VALUES (5);\n",
     OnError::GoOnRollBack,
     {"done 0@1", "error 1@2", "done 1@2", "done 2@3", "error 3@4", "done 3@4", "done 5@8", "error 6@10", "done 6@10"},
     "select count(*) from T",
     "0\n"},
    {"a commit that fails is the statement's failure, in each form",
     "INSERT INTO T VALUES (1, 'a');\nINSERT INTO T VALUES (2, 'a');\nCOMMIT WORK;\ncommit work;\n"
     "INSERT INTO T VALUES (3, 'b');\nCREATE UNIQUE INDEX IX ON T (NAME);\nCOMMIT WORK;\n"
     "INSERT INTO T VALUES (4, 'c');\nCREATE UNIQUE INDEX IX2 ON T (NAME);\nCOMMIT;\n"
     "INSERT INTO T VALUES (5, 'd');\nCREATE UNIQUE INDEX IX3 ON T (NAME);\ncommit;\nINSERT INTO T VALUES (6, 'e');\n",
     OnError::GoOnRollBack,
     {"done 0@1", "done 1@2", "done 2@3", "done 3@4", "done 4@5", "done 5@6", "error 6@7", "done 6@7", "done 7@8",
      "done 8@9", "error 9@10", "done 9@10", "done 10@11", "done 11@12", "error 12@13", "done 12@13", "done 13@14"},
     "select ID from T order by ID",
     "1\n2\n6\n"},
    {"the innermost directive decides also inside a branch not taken",
     "{$IFEXISTS select 1 from rdb$database where 1 = 0}\nINSERT INTO T VALUES (1, 'a');\n"
     "{$IFEXISTS select 1 from rdb$database}\nINSERT INTO T VALUES (2, 'b');\n{$ENDIF}\n{$ENDIF}\n",
     OnError::StopRollBack,
     {"done 1@4"},
     "select ID from T",
     "2\n"},
    {"without handler a failing directive is tried again until it answers, then holds",
     "{$IFEXISTS select 1 from U}\nINSERT INTO T VALUES (1, 'a');\n{$ELSE}\nCREATE TABLE U (A INTEGER);\nCOMMIT WORK;\n"
     "INSERT INTO U VALUES (1);\nINSERT INTO T VALUES (5, 'e');\n{$ENDIF}\n",
     OnError::Unassigned,
     {"done 1@4", "done 2@5", "done 3@6", "done 4@7"},
     "select ID from T",
     "5\n"},
    {"a selectable block run as a command runs to its end, its rows unreported",
     "SET TERM ^ ;\nEXECUTE BLOCK RETURNS (N INTEGER) AS\nBEGIN\n  N = 0;\n  WHILE (N < 3) DO\n  BEGIN\n    N = N + 1;\n"
     "    INSERT INTO T VALUES (:N, 'n');\n    SUSPEND;\n  END\nEND^\nSET TERM ; ^\n",
     OnError::StopRollBack,
     {"done 0@11"},
     "select ID from T order by ID",
     "1\n2\n3\n"},
    {"a parameter marker the script cannot give fails the statement instead of storing NULL",
     "INSERT INTO T VALUES (1, :NAME);\nINSERT INTO T VALUES (2, ?);\nINSERT INTO T VALUES (3, 'c');\n",
     OnError::GoOnRollBack,
     {"error 0@1", "done 0@1", "error 1@2", "done 1@2", "done 2@3"},
     "select ID from T",
     "3\n"},
    {"a directive query with a parameter marker stops the run",
     "INSERT INTO T VALUES (1, 'a');\n{$IFEXISTS select 1 from T where ID = :X}\nINSERT INTO T VALUES (2, 'b');\n{$ENDIF}\n",
     OnError::GoOnRollBack,
     {"done 0@1", "error -1@2"},
     "select count(*) from T",
     "0\n"},
    {"isql's SET AUTODDL, as extracts write it, changes nothing: COMMIT WORK still decides",
     "set autoddl off;\nINSERT INTO T VALUES (1, 'a');\nCOMMIT WORK;\nSET\tAUTODDL ON;\nSET AUTODDL;\n"
     "INSERT INTO T VALUES (2, 'b');\nSET AUTODDL MAYBE;\n",
     OnError::GoOnRollBack,
     {"done 0@1", "done 1@2", "done 2@3", "done 3@4", "done 4@5", "done 5@6", "error 6@7", "done 6@7"},
     "select ID from T",
     "1\n"},
};

// Every TEST_P here runs once for each database kind given at the instantiation below.
class RunScriptTest : public ::testing::TestWithParam<DbKind> {};

// Cases run one after another, each in its own database.
TEST_P(RunScriptTest, Table) {
    for (const RunCase& c : kRunCases) runCase(GetParam(), c);
}

// DROP DATABASE ends the connection: a later statement fails, the handler's
// answer to go on is honoured, and the file is gone.
TEST_P(RunScriptTest, DropDatabaseRemovesTheFile) {
    TestDatabase db(GetParam(), MadeBy::Isql);
    db.Isql(kSetup);
    Recorder recorder;
    auto connection = db.Connect();
    TIBScriptEngine engine;
    engine.SetDatabase(connection.get());
    recorder.attach(engine, OnError::GoOnRollBack);
    engine.SetScriptText("INSERT INTO T VALUES (1, 'a');\ndrop database;\nINSERT INTO T VALUES (2, 'b');\n");
    engine.ExecuteScript();
    // After the drop, the third INSERT fails on the closed connection; GoOnRollBack answers go on,
    // so it still gets its "done" and the run continues to its end.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"done 0@1", "done 1@2", "error 2@3", "done 2@3"}));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0], "Connection is not opened yet");
    // The drop leaves the engine's connection closed and removes the database file.
    EXPECT_FALSE(connection->Connected());
    EXPECT_FALSE(std::filesystem::exists(db.Path()));
}

// The server's execute answers CREATE DATABASE (and its synonym CREATE
// SCHEMA) with success and creates nothing; the statement must fail instead,
// before the script's later DDL lands in the connected database.
TEST_P(RunScriptTest, CreateDatabaseFailsItsStatement) {
    // Each text is the middle statement of a three-statement script, and refused says whether the
    // engine must fail it. The last two only begin with CREATE and a word that starts with
    // DATABASE or SCHEMA, and they must run as usual.
    const struct {
        const char* text;  // {FILE} is the new database's path, {USER} and {PASSWORD} the tests' account
        bool refused;
    } cases[] = {
        {"CREATE DATABASE '{FILE}';", true},
        {"create database '{FILE}' user '{USER}' password '{PASSWORD}';", true},
        {"Create Schema '{FILE}' DEFAULT CHARACTER SET UTF8;", true},
        {"CREATE SCHEMA '{FILE}';", true},
        {"-- a new database\nCREATE DATABASE '{FILE}';", true},
        {"CREATE /* new */ DATABASE '{FILE}';", true},
        {"CREATE\n  DATABASE '{FILE}';", true},
        {"CREATE -- new\nSCHEMA '{FILE}';", true},
        {"CREATE TABLE DATABASE_FILES (NAME VARCHAR(20));", false},
        {"CREATE DOMAIN SCHEMA_NAME AS VARCHAR(20);", false},
    };
    TestDatabase db(GetParam(), MadeBy::Isql);
    db.Isql(kSetup);
    // A path inside the test's own folder; no case may leave a file there.
    const std::string file = (db.Dir().Path() / "created.fdb").string();
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // A new id per case keeps the row ID and the table U<id> apart, since all cases share one
        // database.
        const std::string id = std::to_string(++number);
        std::string text = c.text;
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{FILE}", file},
                                         {"{USER}", TestUser()},
                                         {"{PASSWORD}", TestPassword()}}) {
            // Only the first occurrence is replaced; no text holds a placeholder twice.
            if (const size_t at = text.find(key); at != std::string::npos) text.replace(at, key.size(), value);
        }
        const int line = 2 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        Recorder recorder;
        {
            auto connection = db.Connect();
            TIBScriptEngine engine;
            engine.SetDatabase(connection.get());
            recorder.attach(engine, OnError::StopRollBack);
            engine.SetScriptText("INSERT INTO T VALUES (" + id + ", 'a');\n" + text + "\nCREATE TABLE U" + id +
                                 " (A INTEGER);\n");
            engine.ExecuteScript();
        }
        const std::string at = std::to_string(line);
        // Reads "rows with this id / tables named U<id>". It is "0/0" when the run stopped at the
        // middle statement and rolled the INSERT back, and "1/1" when all three statements ran and
        // were committed.
        const std::string work =
            db.Values("select (select count(*) from T where ID = " + id +
                      ") || '/' || (select count(*) from rdb$relations where rdb$relation_name = 'U" + id +
                      "') from rdb$database");
        if (c.refused) {
            // Under StopRollBack the refusal is the middle statement's error, and its message is
            // the same for every spelling.
            EXPECT_EQ(recorder.events, (std::vector<std::string>{"done 0@1", "error 1@" + at}));
            EXPECT_EQ(
                recorder.messages,
                std::vector<std::string>{"CREATE DATABASE cannot run inside a script: the database is given with -D"});
            EXPECT_EQ(work, "0/0\n");
        } else {
            EXPECT_EQ(recorder.events,
                      (std::vector<std::string>{"done 0@1", "done 1@" + at, "done 2@" + std::to_string(line + 1)}));
            EXPECT_EQ(work, "1/1\n");
        }
        // Checked after each case: neither the refused nor the accepted texts create the file.
        EXPECT_FALSE(std::filesystem::exists(file));
    }
}

// Test names end with the DbKindName of the parameter.
INSTANTIATE_TEST_SUITE_P(Firebird, RunScriptTest, ::testing::Values(DbKind::Embedded, DbKind::Server),
                         [](const auto& info) { return std::string(DbKindName(info.param)); });

// Failures that leave ExecuteScript: nothing runs, nothing stays open.
TEST(RunScriptFailures, ParseErrorRunsNothing) {
    TestDatabase db(DbKind::Embedded, MadeBy::Isql);
    db.Isql(kSetup);
    {
        auto connection = db.Connect();
        TIBScriptEngine engine;
        engine.SetDatabase(connection.get());
        Recorder recorder;
        recorder.attach(engine, OnError::StopRollBack);
        engine.SetScriptText(
            "INSERT INTO T VALUES (1, 'a');\n{$IFEXISTS select 1 from T}\nINSERT INTO T VALUES (2, 'b');\n");
        // The missing $ENDIF makes parsing fail inside ExecuteScript. The exception leaves before
        // any statement or event, RunEnd stays NotStarted, and no transaction is left open.
        EXPECT_THROW(engine.ExecuteScript(), Exception);
        EXPECT_EQ(engine.RunEnd(), TScriptRunEnd::NotStarted);
        EXPECT_TRUE(recorder.events.empty());
        EXPECT_FALSE(connection->InTransaction());
    }
    // T is still empty: not even the first INSERT ran.
    EXPECT_EQ(db.Values("select count(*) from T"), "0\n");
}

// Which event handler misbehaves in a run.
enum class Fault {
    None,                     // none: the run fails on its own
    StatementHandlerAborts,   // AfterStatementExecute raises EAbort after the second statement
    RowHandlerThrowsForeign,  // OnStatementResult throws a std::runtime_error, which is no Exception
    ErrorHandlerRaises,       // OnExecuteError asks to go on without roll-back, then raises EConvertError
};

// Records the events as Recorder does, the misbehaving handler doing its part.
void attachFaulty(TIBScriptEngine& engine, Fault fault, std::vector<std::string>& events) {
    engine.AfterStatementExecute = [&events, fault](TIBScriptEngine&, int32_t line, int32_t no, TIBScriptStatement&) {
        events.push_back("done " + std::to_string(no) + "@" + std::to_string(line));
        // no == 1 is the second statement, so the abort comes right after its "done".
        if (fault == Fault::StatementHandlerAborts && no == 1) throw EAbort();
    };
    engine.OnStatementResult = [&events, fault](TIBScriptEngine&, const std::string& value) {
        events.push_back("row " + value);
        if (fault == Fault::RowHandlerThrowsForeign) throw std::runtime_error("not ours");
    };
    engine.OnExecuteError = [&events, fault](TIBScriptEngine&, int32_t no, int32_t line, std::string_view, int32_t,
                                             const std::string&, bool& doRollBack, bool& stop) {
        events.push_back("error " + std::to_string(no) + "@" + std::to_string(line));
        // Only ErrorHandlerRaises answers the error; the other faults leave the offered defaults
        // in place.
        if (fault != Fault::ErrorHandlerRaises) return;
        // Sets the flags to go on without roll-back before raising, so the case shows that the
        // raise decides and not the answer: the run ends and T stays empty.
        doRollBack = false;
        stop = false;
        throw EConvertError("handler failed");
    };
}

// What leaves ExecuteScript: an Exception's class name, "std::runtime_error: "
// and the text of anything else of that kind, or "nothing".
std::string whatLeaves(TIBScriptEngine& engine) {
    try {
        engine.ExecuteScript();
    } catch (const Exception& e) {
        return std::string(e.ClassName());
    } catch (const std::runtime_error& e) {
        return std::string("std::runtime_error: ") + e.what();
    }
    return "nothing";
}

// Ways out that raise: the final commit failing, handlers raising, things that
// are no Exception thrown from inside a statement. Each passes out unchanged,
// ends the run where it was raised and leaves nothing open, the run's
// uncommitted work gone.
TEST(RunScriptFailures, RaisingWaysOutRollBack) {
    struct Case {
        const char* name;
        const char* script;
        Fault fault;
        const char* leaves;               // as whatLeaves gives it
        std::vector<std::string> events;  // as Recorder writes them
        const char* expected;             // IDs in T afterwards
    };
    // In "the final commit fails", rows 1 and 2 share NAME 'a' and are committed by COMMIT WORK.
    // The unique index on NAME then fails at the run's final commit, which raises EZDatabaseError
    // without any "error" event. The uncommitted ID 3 is gone, leaving "1\n2\n".
    const std::vector<Case> cases = {
        {"the final commit fails",
         "INSERT INTO T VALUES (1, 'a');\nINSERT INTO T VALUES (2, 'a');\nCOMMIT WORK;\n"
         "INSERT INTO T VALUES (3, 'b');\nCREATE UNIQUE INDEX IX ON T (NAME);\n",
         Fault::None,
         "EZDatabaseError",
         {"done 0@1", "done 1@2", "done 2@3", "done 3@4", "done 4@5"},
         "1\n2\n"},
        {"the statement handler aborts",
         "INSERT INTO T VALUES (1, 'a');\nINSERT INTO T VALUES (2, 'b');\nINSERT INTO T VALUES (3, 'c');\n",
         Fault::StatementHandlerAborts,
         "EAbort",
         {"done 0@1", "done 1@2"},
         ""},
        {"a row handler throws no Exception: no error event, the run ends",
         "INSERT INTO T VALUES (3, 'b');\nSELECT ID FROM T;\nINSERT INTO T VALUES (4, 'c');\n",
         Fault::RowHandlerThrowsForeign,
         "std::runtime_error: not ours",
         {"done 0@1", "row ID=3"},
         ""},
        {"the error handler raises though it asks to go on",
         "INSERT INTO NOPE VALUES (3);\nINSERT INTO T VALUES (4, 'c');\n",
         Fault::ErrorHandlerRaises,
         "EConvertError",
         {"error 0@1"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh database, so the expected IDs depend on its own script only.
        TestDatabase db(DbKind::Embedded, MadeBy::Isql);
        db.Isql(kSetup);
        std::vector<std::string> events;
        {
            auto connection = db.Connect();
            TIBScriptEngine engine;
            engine.SetDatabase(connection.get());
            attachFaulty(engine, c.fault, events);
            engine.SetScriptText(c.script);
            EXPECT_EQ(whatLeaves(engine), c.leaves);
            // Every way out in this table ends with RunEnd Failed.
            EXPECT_EQ(engine.RunEnd(), TScriptRunEnd::Failed);
            EXPECT_FALSE(connection->InTransaction());
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(db.Values("select ID from T order by ID"), c.expected);
    }
}

// A handler that tries to clear, reload or run again the engine that calls
// it would free the statements the run is reading: each of these raises
// instead, the run goes on untouched, and what it committed is all there.
TEST(RunScriptFailures, HandlersCannotChangeTheRunningScript) {
    // The four handlers that an operation is tried from; each of the three operations below is
    // tried from each of them.
    enum class Event { StatementDone, Row, Error, CheckStop };
    const std::vector<std::pair<Event, const char*>> events = {
        {Event::StatementDone, "AfterStatementExecute"},
        {Event::Row, "OnStatementResult"},
        {Event::Error, "OnExecuteError"},
        {Event::CheckStop, "OnCheckStop"},
    };
    const char* script =
        "INSERT INTO T VALUES (1, 'a');\nSELECT ID FROM T;\nINSERT INTO NOPE VALUES (2);\nINSERT INTO T VALUES (3, 'c');\n";
    TempDir files;
    // A real file, so that LoadFromFile has a readable path to load.
    const std::string other = files.WriteFile("other.sql", "DELETE FROM T;\n").string();
    const std::vector<std::pair<const char*, std::function<void(TIBScriptEngine&)>>> operations = {
        {"Clear", [](TIBScriptEngine& engine) { engine.Clear(); }},
        {"LoadFromFile", [&other](TIBScriptEngine& engine) { engine.LoadFromFile(other); }},
        {"ExecuteScript", [](TIBScriptEngine& engine) { engine.ExecuteScript(); }},
    };
    for (const auto& [event, eventName] : events) {
        for (const auto& [operationName, operation] : operations) {
            SCOPED_TRACE(std::string(eventName) + " calls " + operationName);
            TestDatabase db(DbKind::Embedded, MadeBy::Isql);
            db.Isql(kSetup);
            Recorder recorder;
            std::vector<std::string> refusals;
            // Tries the operation once, from the event under test.
            auto tryOnce = [&, event = event, operation = operation](Event from, TIBScriptEngine& engine) {
                if (from != event || !refusals.empty()) return;
                try {
                    operation(engine);
                    refusals.push_back("allowed");
                } catch (const Exception& e) {
                    refusals.push_back(std::string(e.ClassName()) + ": " + e.Message());
                }
            };
            {
                auto connection = db.Connect();
                TIBScriptEngine engine;
                engine.SetDatabase(connection.get());
                recorder.attach(engine, OnError::GoOnKeep);
                // Wraps Recorder's handlers: each wrapper records first and then tries the
                // operation, so the event list is the same as without the attempt.
                auto done = engine.AfterStatementExecute;
                engine.AfterStatementExecute = [&](TIBScriptEngine& sender, int32_t line, int32_t no,
                                                   TIBScriptStatement& stmt) {
                    done(sender, line, no, stmt);
                    tryOnce(Event::StatementDone, sender);
                };
                auto row = engine.OnStatementResult;
                engine.OnStatementResult = [&](TIBScriptEngine& sender, const std::string& value) {
                    row(sender, value);
                    tryOnce(Event::Row, sender);
                };
                auto error = engine.OnExecuteError;
                engine.OnExecuteError = [&](TIBScriptEngine& sender, int32_t no, int32_t line, std::string_view sql,
                                            int32_t code, const std::string& msg, bool& doRollBack, bool& stop) {
                    error(sender, no, line, sql, code, msg, doRollBack, stop);
                    tryOnce(Event::Error, sender);
                };
                // OnCheckStop records nothing and leaves stop as it was offered.
                engine.OnCheckStop = [&](TIBScriptEngine& sender, bool&) { tryOnce(Event::CheckStop, sender); };
                engine.SetScriptText(script);
                engine.ExecuteScript();
                // Four statements and the same text after the run show that no refused operation
                // changed what the engine holds.
                EXPECT_EQ(engine.Statements().size(), 4u);
                EXPECT_EQ(engine.Script().Text(), script);
            }
            // Exactly one refusal per pair: the operation is tried once, and it raises a plain
            // Exception naming itself.
            EXPECT_EQ(refusals, (std::vector<std::string>{std::string("Exception: ") + operationName +
                                                          " is not allowed while ExecuteScript runs"}));
            // The same events for every pair, as GoOnKeep gives them: the failing INSERT INTO NOPE
            // is passed over, and IDs 1 and 3 are committed at the end.
            EXPECT_EQ(recorder.events, (std::vector<std::string>{"done 0@1", "row ID=1", "done 1@2", "error 2@3",
                                                                 "done 2@3", "done 3@4"}));
            EXPECT_EQ(db.Values("select ID from T order by ID"), "1\n3\n");
        }
    }
}

// A connection that was never opened: ExecuteScript raises before running anything, yet the script
// has already been parsed by then, as the one statement shows.
TEST(RunScriptFailures, ClosedConnectionRaisesBeforeAnything) {
    TZConnection connection;
    TIBScriptEngine engine;
    engine.SetDatabase(&connection);
    engine.SetScriptText("SELECT 1 FROM RDB$DATABASE;\n");
    EXPECT_THROW(engine.ExecuteScript(), Exception);
    EXPECT_EQ(engine.RunEnd(), TScriptRunEnd::NotStarted);
    EXPECT_EQ(engine.Statements().size(), 1u);
}

// On the first run T is empty, so the IFNOTEXISTS branch inserts 1. On the second run with the
// same engine, T holds 1, so the ELSE branch inserts 2. Getting "1\n2\n" shows that the
// directive's earlier result is not reused.
TEST(RunScriptFailures, RunningTwiceEvaluatesDirectivesAfresh) {
    TestDatabase db(DbKind::Embedded, MadeBy::Isql);
    db.Isql(kSetup);
    {
        auto connection = db.Connect();
        TIBScriptEngine engine;
        engine.SetDatabase(connection.get());
        engine.SetScriptText(
            "{$IFNOTEXISTS select 1 from T}\nINSERT INTO T VALUES (1, 'a');\n{$ELSE}\nINSERT INTO T VALUES (2, 'b');\n{$ENDIF}\n");
        engine.ExecuteScript();
        engine.ExecuteScript();
        EXPECT_EQ(engine.Statements().size(), 2u);
    }
    EXPECT_EQ(db.Values("select ID from T order by ID"), "1\n2\n");
}

}  // namespace

namespace {

// A directive query that yields no columns is run by the server and then fails; the run ends and rolls back.
TEST(RunScriptFailures, DirectiveThatIsNoQueryFails) {
    TestDatabase db(DbKind::Embedded, MadeBy::Isql);
    // The row committed here is the one the DELETE in the directive would remove.
    db.Isql(std::string(kSetup) + "INSERT INTO T VALUES (1, 'a');\nCOMMIT;\n");
    Recorder recorder;
    {
        auto connection = db.Connect();
        TIBScriptEngine engine;
        engine.SetDatabase(connection.get());
        recorder.attach(engine, OnError::GoOnKeep);
        engine.SetScriptText("{$IFEXISTS delete from T}\nINSERT INTO T VALUES (2, 'b');\n{$ENDIF}\n");
        engine.ExecuteScript();
    }
    // A directive failure reports number -1 and the directive's line. GoOnKeep cannot keep this
    // run going, and row 1 still being there shows that the DELETE was undone.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"error -1@1"}));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0], "Cannot retrieve Resultset data");
    EXPECT_EQ(db.Values("select ID from T"), "1\n");
}

}  // namespace

namespace {

// OnCheckStop, asked before each statement and before the final commit: the
// run ends where it first answers true, and what was not committed is gone.
TEST(RunScriptStops, CheckStopEndsTheRunWhereItAnswers) {
    // Statement 1 commits ID 1, so any later stop leaves "1" in T.
    const char* script =
        "INSERT INTO T VALUES (1, 'a');\nCOMMIT WORK;\nINSERT INTO T VALUES (2, 'b');\nINSERT INTO T VALUES (3, 'c');\n";
    struct Case {
        const char* name;
        int stopAtAsk;  // 1 = before the first statement; 0 = never
        std::vector<std::string> events;
        const char* expected;  // IDs in T afterwards
    };
    // Asks are counted one before each of the four statements and one before the final commit,
    // five in all when never stopped.
    const std::vector<Case> cases = {
        {"never", 0, {"done 0@1", "done 1@2", "done 2@3", "done 3@4"}, "1\n2\n3\n"},
        {"before the first statement", 1, {}, ""},
        {"before the last statement", 4, {"done 0@1", "done 1@2", "done 2@3"}, "1\n"},
        {"before the final commit", 5, {"done 0@1", "done 1@2", "done 2@3", "done 3@4"}, "1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db(DbKind::Embedded, MadeBy::Isql);
        db.Isql(kSetup);
        Recorder recorder;
        int asks = 0;
        {
            auto connection = db.Connect();
            TIBScriptEngine engine;
            engine.SetDatabase(connection.get());
            recorder.attach(engine, OnError::GoOnRollBack);
            engine.OnCheckStop = [&](TIBScriptEngine&, bool& stop) {
                EXPECT_FALSE(stop);
                // stop becomes true exactly at ask number stopAtAsk; with 0 it never does, since
                // asks start at 1.
                stop = ++asks == c.stopAtAsk;
            };
            engine.SetScriptText(script);
            engine.ExecuteScript();
            EXPECT_FALSE(connection->InTransaction());
            EXPECT_EQ(engine.RunEnd(), c.stopAtAsk == 0 ? TScriptRunEnd::Completed : TScriptRunEnd::Stopped);
        }
        EXPECT_EQ(recorder.events, c.events);
        // When the run stops, no ask follows the one that answered true.
        EXPECT_EQ(asks, c.stopAtAsk == 0 ? 5 : c.stopAtAsk);
        EXPECT_EQ(db.Values("select ID from T order by ID"), c.expected);
    }
}

// The server ends the engine's attachment between two statements: the next
// one fails and the run ends there, also when the handler asks to go on or
// there is none, since nothing more can reach the database.
TEST(RunScriptStops, LostConnectionEndsTheRunWhateverTheHandlerSays) {
    const char* script =
        "INSERT INTO T VALUES (1, 'a');\nCOMMIT WORK;\nINSERT INTO T VALUES (2, 'b');\n"
        "INSERT INTO T VALUES (3, 'c');\nINSERT INTO T VALUES (4, 'd');\n";
    for (OnError onError : {OnError::GoOnRollBack, OnError::GoOnKeep, OnError::Unassigned}) {
        // The trace shows the enum's number: 1, 2 and 4 for these three.
        SCOPED_TRACE(static_cast<int>(onError));
        TestDatabase db(DbKind::Server, MadeBy::Isql);
        db.Isql(kSetup);
        Recorder recorder;
        {
            auto connection = db.Connect();
            TIBScriptEngine engine;
            engine.SetDatabase(connection.get());
            recorder.attach(engine, onError);
            // Keeps Recorder's handler and records through it before the connection is cut.
            auto record = engine.AfterStatementExecute;
            engine.AfterStatementExecute = [&, record](TIBScriptEngine& e, int32_t line, int32_t no,
                                                       TIBScriptStatement& s) {
                record(e, line, no, s);
                if (no == 2)
                    db.Isql("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION;\nCOMMIT;");
            };
            engine.SetScriptText(script);
            engine.ExecuteScript();
            // RunEnd tells a lost connection apart from a stop or a failure.
            EXPECT_EQ(engine.RunEnd(), TScriptRunEnd::ConnectionLost);
            EXPECT_FALSE(connection->InTransaction());
        }
        // Statement 3 fails, but only a handler makes it show as an event. Its message carries
        // SQLSTATE class 08, the connection-exception class.
        std::vector<std::string> expected = {"done 0@1", "done 1@2", "done 2@3"};
        if (onError != OnError::Unassigned) {
            expected.push_back("error 3@4");
            ASSERT_EQ(recorder.messages.size(), 1u);
            EXPECT_NE(recorder.messages[0].find("SQLSTATE: 08"), std::string::npos) << recorder.messages[0];
        }
        EXPECT_EQ(recorder.events, expected);
        // ID 2 was not committed when the attachment ended, so only ID 1 stays.
        EXPECT_EQ(db.Values("select ID from T order by ID"), "1\n");
    }
}

}  // namespace
