// SIGINT and SIGTERM at every stage of a run, and what the run then says: the
// output and the exit status must match what the database holds. Each signal
// lands where the test holds the program, never at a moment a clock picks:
// in its loading (the script is a named pipe), in its connecting (the server
// is paused), between its last statement and the final commit (the log is a
// named pipe and the last statement's trace line is longer than it holds),
// inside the final commit (a commit trigger waits at a locked row), once the
// commit is done (an event posted in the committed transaction) and while it
// disconnects (a disconnect trigger waits at the row).

#include <gtest/gtest.h>

#include <signal.h>

#include <string>
#include <vector>

#include "support/BackgroundRun.h"
#include "support/Credentials.h"
#include "support/EventWait.h"
#include "support/ExpectedLines.h"
#include "support/HeldFiles.h"
#include "support/LockGate.h"
#include "support/PrivateServer.h"
#include "support/ProgramRun.h"
#include "support/TestDatabase.h"

namespace {

using Lines = std::vector<std::string>;

// T, the gate, and two triggers that wait at the gate for the sessions and
// transactions that ask for it: one in the commit, one in the disconnect.
// Each first posts an event from a transaction of its own, so that the test
// knows it waits.
const std::string kSchema = std::string("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n") + LockGate::kTable +
                            "SET TERM ^ ;\n"
                            "CREATE TRIGGER HOLD_COMMIT ON TRANSACTION COMMIT AS\n"
                            "BEGIN\n"
                            "  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'HOLD_COMMIT') = '1') THEN\n"
                            "  BEGIN\n"
                            "    IN AUTONOMOUS TRANSACTION DO POST_EVENT 'commit_waits';\n"
                            "    UPDATE GATE SET N = N + 1;\n"
                            "  END\n"
                            "END^\n"
                            "CREATE TRIGGER HOLD_DISCONNECT ON DISCONNECT AS\n"
                            "BEGIN\n"
                            "  IF (RDB$GET_CONTEXT('USER_SESSION', 'HOLD_DISCONNECT') = '1') THEN\n"
                            "  BEGIN\n"
                            "    IN AUTONOMOUS TRANSACTION DO POST_EVENT 'disconnect_waits';\n"
                            "    UPDATE GATE SET N = N + 1;\n"
                            "  END\n"
                            "END^\n"
                            "SET TERM ; ^\n"
                            "COMMIT;\n";

// Row 1 committed by COMMIT WORK, row 2 left to the final commit.
const std::string kWork = "INSERT INTO T VALUES (1);\nCOMMIT WORK;\nINSERT INTO T VALUES (2);\n";
const std::string kHoldCommit = "SELECT RDB$SET_CONTEXT('USER_TRANSACTION', 'HOLD_COMMIT', '1') FROM RDB$DATABASE;\n";
const std::string kHoldDisconnect =
    "SELECT RDB$SET_CONTEXT('USER_SESSION', 'HOLD_DISCONNECT', '1') FROM RDB$DATABASE;\n";
// Delivered once the final commit is done.
const std::string kPostCommitted = "EXECUTE BLOCK AS BEGIN POST_EVENT 'committed'; END;\n";

const std::string kSummary = "Script execution completed (total statements: *";

// A private server with a database of kSchema, and the run's files beside it.
struct Stage {
    Stage() : db(server, MadeBy::Isql) { db.Isql(kSchema); }

    Lines args(const std::string& script, const std::filesystem::path& log, const Lines& options) const {
        Lines all = {db.Dir().WriteFile("run.sql", script).string(), "-D" + db.ConnectString(), "-U" + TestUser(),
                     "-V" + log.string()};
        all.insert(all.end(), options.begin(), options.end());
        return all;
    }
    std::string scriptLine() const { return "Script: " + (db.Dir().Path() / "run.sql").string(); }
    // What reached the disk, read by the embedded engine once the server is gone.
    std::string committedRows() {
        server.Kill();
        return db.FileValues("SELECT ID FROM T ORDER BY ID");
    }

    PrivateServer server;
    TestDatabase db;
};

struct SignalCase {
    const char* name;
    int signal;
    Lines options;
};

const SignalCase kSignals[] = {
    {"SIGINT", SIGINT, {}},
    {"SIGTERM, -N", SIGTERM, {"-N"}},
};

std::string nameOf(int signal) { return signal == SIGINT ? "SIGINT" : "SIGTERM"; }

// Between the last statement and the final commit: nothing is committed
// after it, the run says it was interrupted.
TEST(FinalCommit, SignalBeforeItRollsBack) {
    const std::string last = "INSERT INTO T VALUES (3 /*" + std::string(10000, '.') + "*/);";
    for (const SignalCase& c : kSignals) {
        SCOPED_TRACE(c.name);
        Stage stage;
        HeldLog log(stage.db.Dir().Path() / "run.log");
        Lines options = {"-E", "-T"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        BackgroundRun run(stage.args(kWork + last + "\n", log.Path(), options), {}, [&] { log.Abandon(); });

        const bool held = log.ReadUntil(">> INSERT INTO T VALUES (3 /*");
        if (held) run.Signal(c.signal);
        const Lines lines = LogFileMessages(log.ReadToEnd());
        const ProgramResult result = run.Result();
        ASSERT_TRUE(held);

        EXPECT_EQ(result.exitStatus, 1);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_TRUE(lines.end()[-4] == ">> " + last) << "not the last statement's trace line";
        EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
                  (Lines{"Done statement 3, line 4", "Script execution interrupted by " + nameOf(c.signal),
                         "Completed with errors."}));
        EXPECT_EQ(stage.committedRows(), "1\n");
    }
}

// Inside the final commit, which waits in its trigger: a signal cancels it,
// a dead server ends it; either way it is rolled back and the run ends with
// errors, its closing line included.
TEST(FinalCommit, SignalOrDeadServerInsideItRollsBack) {
    struct Case {
        const char* name;
        int signal;  // 0: the server is killed
        Lines options;
        Lines expected;
    };
    const Case cases[] = {
        {"SIGINT",
         SIGINT,
         {},
         {"EZDatabaseError: operation was cancelled*", "Script execution interrupted by SIGINT",
          "Completed with errors."}},
        {"SIGTERM, -N",
         SIGTERM,
         {"-N"},
         {"EZDatabaseError: operation was cancelled*", "Script execution interrupted by SIGTERM",
          "Completed with errors."}},
        {"the server dies", 0, {}, {"EZDatabaseError: *", "Completed with errors."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        const auto log = stage.db.Dir().Path() / "run.log";
        LockGate gate(stage.db);
        EventWait commitWaits(stage.db, "commit_waits");
        Lines options = {"-E"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        BackgroundRun run(stage.args(kWork + kHoldCommit, log, options), {});

        const bool waiting = commitWaits.Wait();
        if (waiting && c.signal != 0) run.Signal(c.signal);
        if (waiting && c.signal == 0) stage.server.Kill();
        const ProgramResult result = run.Result();
        ASSERT_TRUE(waiting);

        EXPECT_EQ(result.exitStatus, 1);
        Lines expected = {stage.scriptLine()};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        ExpectLines(LogFileMessages(ReadFileBytes(log)), expected);
        EXPECT_EQ(stage.committedRows(), "1\n");
    }
}

// Once the final commit is done on the server, before the program has ended
// (it waits in its disconnect): the signal came too late to stop anything,
// and the run is a success.
TEST(FinalCommit, SignalOnceItIsDoneChangesNothing) {
    struct Case {
        const char* name;
        const char* event;  // what the test waits for before it signals
        int signal;
        Lines options;
    };
    const Case cases[] = {
        {"SIGINT once committed", "committed", SIGINT, {}},
        {"SIGTERM once committed, -N", "committed", SIGTERM, {"-N"}},
        {"SIGINT while disconnecting", "disconnect_waits", SIGINT, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stage stage;
        const auto log = stage.db.Dir().Path() / "run.log";
        LockGate gate(stage.db);
        EventWait reached(stage.db, c.event);
        Lines options = {"-E"};
        options.insert(options.end(), c.options.begin(), c.options.end());
        BackgroundRun run(stage.args(kWork + kHoldDisconnect + kPostCommitted, log, options), {});

        const bool waiting = reached.Wait();
        if (waiting) run.Signal(c.signal);
        gate.Open();
        const ProgramResult result = run.Result();
        ASSERT_TRUE(waiting);

        EXPECT_EQ(result.exitStatus, 0);
        ExpectLines(LogFileMessages(ReadFileBytes(log)), {stage.scriptLine(), kSummary, "Done."});
        EXPECT_EQ(stage.committedRows(), "1\n2\n");
    }
}

// Before the first statement, while the script loads or the connection is
// made: nothing runs, the run says it was interrupted.
TEST(InterruptWatch, SignalBeforeTheFirstStatementRunsNothing) {
    for (const SignalCase& c : kSignals) {
        SCOPED_TRACE(std::string("while loading, ") + c.name);
        Stage stage;
        const auto log = stage.db.Dir().Path() / "run.log";
        HeldScript script(stage.db.Dir().Path() / "held.sql");
        Lines args = {script.Path().string(), "-D" + stage.db.ConnectString(), "-U" + TestUser(), "-E",
                      "-V" + log.string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        BackgroundRun run(args, {}, [&] { script.Abandon(); });

        const bool held = script.WaitForReader();
        if (held) run.Signal(c.signal);
        script.Release(kWork);
        const ProgramResult result = run.Result();
        ASSERT_TRUE(held);

        EXPECT_EQ(result.exitStatus, 1);
        ExpectLines(LogFileMessages(ReadFileBytes(log)),
                    {"Script: " + script.Path().string(), "Script execution interrupted by " + nameOf(c.signal),
                     "Completed with errors."});
        EXPECT_EQ(stage.committedRows(), "");
    }
    for (const SignalCase& c : kSignals) {
        SCOPED_TRACE(std::string("while connecting, ") + c.name);
        Stage stage;
        HeldLog log(stage.db.Dir().Path() / "run.log");
        stage.server.Pause();
        BackgroundRun run(stage.args(kWork, log.Path(), c.options), {}, [&] { log.Abandon(); });

        const bool held = log.ReadUntil("SQL dialect: 3");
        if (held) run.Signal(c.signal);
        stage.server.Resume();
        const Lines lines = LogFileMessages(log.ReadToEnd());
        const ProgramResult result = run.Result();
        ASSERT_TRUE(held);

        EXPECT_EQ(result.exitStatus, 1);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
                  (Lines{"Database connected succesfully", "Script execution interrupted by " + nameOf(c.signal),
                         "Completed with errors."}));
        EXPECT_EQ(stage.committedRows(), "");
    }
}

// A program started with SIGINT or SIGTERM ignored (a shell's background job,
// nohup) keeps ignoring it; a signal not ignored still counts.
TEST(InterruptWatch, InheritedIgnoreIsKept) {
    struct Case {
        const char* name;
        std::vector<int> ignored;
        std::vector<int> sent;
        int exitStatus;
        Lines expected;  // after the "Script: " line
        const char* rows;
    };
    const Case cases[] = {
        {"both ignored", {SIGINT, SIGTERM}, {SIGINT, SIGTERM}, 0, {kSummary, "Done."}, "1\n2\n"},
        {"SIGTERM ignored, SIGINT not",
         {SIGTERM},
         {SIGTERM, SIGINT},
         1,
         {"Script execution interrupted by SIGINT", "Completed with errors."},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDatabase db(DbKind::Embedded, MadeBy::Isql);
        db.Isql("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n");
        const auto log = db.Dir().Path() / "run.log";
        HeldScript script(db.Dir().Path() / "held.sql");
        ProgramRunOptions options;
        options.workDir = db.Dir().Path();
        options.ignoredSignals = c.ignored;
        BackgroundRun run({script.Path().string(), "-Dtest.fdb", "-E", "-V" + log.string()}, options,
                          [&] { script.Abandon(); });

        const bool held = script.WaitForReader();
        if (held) {
            for (const int signal : c.sent) run.Signal(signal);
        }
        script.Release(kWork);
        const ProgramResult result = run.Result();
        ASSERT_TRUE(held);

        EXPECT_EQ(result.exitStatus, c.exitStatus);
        Lines expected = {"Script: " + script.Path().string()};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        ExpectLines(LogFileMessages(ReadFileBytes(log)), expected);
        EXPECT_EQ(db.Values("SELECT ID FROM T ORDER BY ID"), c.rows);
    }
}

}  // namespace
