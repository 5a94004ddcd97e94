// A run cut short, over TCP: the server drops veskrun's attachment (DELETE
// FROM MON$ATTACHMENTS) or dies, or veskrun gets SIGINT or SIGTERM, in the
// middle of a statement or between two. Each case runs on a server of its
// own, which the test may kill. With or without -N the run must end: the
// error lines, then "Completed with errors.", exit 1, and only the work
// before the last COMMIT WORK in the database. Nothing here waits on a clock:
// the program is held where the cut must land (support/LockGate.h,
// support/HeldFiles.h) and the test learns it is there from the program itself.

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

enum class Cut { DropAttachment, KillServer, Interrupt, Terminate };

struct CutCase {
    const char* name;
    Cut cut;
    Lines options;   // besides the script, -D, -U, -E and -V
    Lines expected;  // log messages; a final "*" matches a prefix
};

// Work committed, work left open, then a block that tells the test it runs
// and waits at the gate until it is cut short, then more work.
const char* kScript =
    "INSERT INTO T VALUES (1);\nCOMMIT WORK;\nINSERT INTO T VALUES (2);\n"
    "EXECUTE BLOCK AS\nBEGIN\n  IN AUTONOMOUS TRANSACTION DO POST_EVENT 'block_waits';\n"
    "  UPDATE GATE SET N = N + 1;\nEND;\n"
    "INSERT INTO T VALUES (3);\n";

const Lines kConnectionLost = {"Script: {SCRIPT}", "Statement: EXECUTE BLOCK AS*",
                               "Error in script at line 8, SQL code 0: *", "Completed with errors."};

Lines interruptedBy(const std::string& signal) {
    return {"Script: {SCRIPT}", "Statement: EXECUTE BLOCK AS*",
            "Error in script at line 8, SQL code 0: operation was cancelled*",
            "Script execution interrupted by " + signal, "Completed with errors."};
}

const std::vector<CutCase> kCases = {
    {"the server drops the attachment", Cut::DropAttachment, {}, kConnectionLost},
    {"the server drops the attachment, -N", Cut::DropAttachment, {"-N"}, kConnectionLost},
    {"the server dies", Cut::KillServer, {}, kConnectionLost},
    {"the server dies, -N", Cut::KillServer, {"-N"}, kConnectionLost},
    {"SIGINT", Cut::Interrupt, {}, interruptedBy("SIGINT")},
    {"SIGINT, -N", Cut::Interrupt, {"-N"}, interruptedBy("SIGINT")},
    {"SIGTERM, -N", Cut::Terminate, {"-N"}, interruptedBy("SIGTERM")},
};

const std::string kVeskrunAttachment =
    "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$REMOTE_PROCESS CONTAINING 'veskrun'";

// The expected lines with the script's name in place of {SCRIPT}.
Lines withScript(Lines expected, const std::string& script) {
    for (std::string& line : expected) {
        if (line == "Script: {SCRIPT}") line = "Script: " + script;
    }
    return expected;
}

Lines runArguments(const TestDatabase& db, const std::filesystem::path& script, const std::filesystem::path& log,
                   const Lines& options) {
    Lines args = {script.string(), "-D" + db.ConnectString(), "-U" + TestUser(), "-E", "-V" + log.string()};
    args.insert(args.end(), options.begin(), options.end());
    return args;
}

void runCase(const CutCase& c) {
    SCOPED_TRACE(c.name);
    PrivateServer server;
    TestDatabase db(server, MadeBy::Isql);
    db.Isql(std::string("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n") + LockGate::kTable);
    const auto script = db.Dir().WriteFile("long.sql", kScript);
    const auto log = db.Dir().Path() / "run.log";
    LockGate gate(db);
    EventWait blockWaits(db, "block_waits");
    BackgroundRun run(runArguments(db, script, log, c.options), {});

    const bool waiting = blockWaits.Wait();
    if (waiting) {
        switch (c.cut) {
            case Cut::DropAttachment:
                db.Isql("DELETE FROM MON$ATTACHMENTS WHERE " + kVeskrunAttachment + ";\nCOMMIT;");
                break;
            case Cut::KillServer: server.Kill(); break;
            case Cut::Interrupt: run.Signal(SIGINT); break;
            case Cut::Terminate: run.Signal(SIGTERM); break;
        }
    }
    const ProgramResult result = run.Result();
    ASSERT_TRUE(waiting);

    EXPECT_EQ(result.exitStatus, 1);
    ExpectLines(LogFileMessages(ReadFileBytes(log)), withScript(c.expected, script.string()));
    // What reached the disk, read by the embedded engine once the server is gone.
    server.Kill();
    EXPECT_EQ(db.FileValues("SELECT ID FROM T ORDER BY ID"), "1\n");
}

TEST(RunCutShort, EndsWithAnErrorAndKeepsOnlyCommittedWork) {
    for (const CutCase& c : kCases) runCase(c);
}

// SIGINT between two statements, held there by the log: with -T the program
// writes each statement's text after running it, and one is longer than the
// pipe it writes into holds. The run stops before the next statement and
// keeps the committed chunks only.
TEST(RunCutShort, InterruptBetweenStatements) {
    constexpr int kRows = 300;
    constexpr int kChunk = 100;
    std::string text;
    for (int i = 1; i <= kRows; ++i) {
        text += "INSERT INTO T VALUES (" + std::to_string(i) + ");\n";
        if (i % kChunk == 0) text += "COMMIT WORK;\n";
    }
    // Longer than the pipe holds (support/HeldFiles.h).
    const std::string heldStart = "INSERT INTO T VALUES (" + std::to_string(kRows + 1) + " /*";
    const std::string heldStatement = heldStart + std::string(10000, '.') + "*/);";
    text += heldStatement + "\n";
    for (int i = kRows + 2; i <= kRows + 50; ++i) text += "INSERT INTO T VALUES (" + std::to_string(i) + ");\n";
    const int heldNumber = kRows + kRows / kChunk;  // counted from 0
    const int heldLine = heldNumber + 1;

    PrivateServer server;
    for (const char* noStop : {"", "-N"}) {
        SCOPED_TRACE(*noStop ? "-N" : "without -N");
        TestDatabase db(server, MadeBy::Isql);
        db.Isql("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n");
        const auto script = db.Dir().WriteFile("many.sql", text);
        HeldLog log(db.Dir().Path() / "run.log");
        Lines options = {"-T"};
        if (*noStop) options.push_back(noStop);
        BackgroundRun run(runArguments(db, script, log.Path(), options), {}, [&] { log.Abandon(); });

        const bool held = log.ReadUntil(">> " + heldStart);
        if (held) run.Signal(SIGINT);
        const std::string bytes = log.ReadToEnd();
        const ProgramResult result = run.Result();
        ASSERT_TRUE(held);

        EXPECT_EQ(result.exitStatus, 1);
        const Lines lines = LogFileMessages(bytes);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_TRUE(lines.end()[-4] == ">> " + heldStatement) << "not the held statement's trace line";
        EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
                  (Lines{"Done statement " + std::to_string(heldNumber) + ", line " + std::to_string(heldLine),
                         "Script execution interrupted by SIGINT", "Completed with errors."}));
        EXPECT_EQ(db.Values("SELECT COUNT(*) FROM T"), std::to_string(kRows) + "\n");
    }
}

}  // namespace
