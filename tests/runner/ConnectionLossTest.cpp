// A run cut short in the middle of a statement, over TCP: the server drops
// veskrun's attachment (DELETE FROM MON$ATTACHMENTS) or dies, or veskrun gets
// SIGINT or SIGTERM. Each case runs on a server of its own, which the test may
// kill. With or without -N the run must end: the error lines, then
// "Completed with errors.", exit 1, and only the work before the last
// COMMIT WORK in the database.

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/Credentials.h"
#include "support/ExpectedLines.h"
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

// Work committed, work left open, then a block that runs for up to 60 seconds
// unless it is cut short, then more work.
const char* kScript =
    "INSERT INTO T VALUES (1);\nCOMMIT WORK;\nINSERT INTO T VALUES (2);\n"
    "EXECUTE BLOCK AS\nDECLARE S TIMESTAMP;\nBEGIN\n  S = CAST('NOW' AS TIMESTAMP);\n"
    "  WHILE (DATEDIFF(SECOND FROM S TO CAST('NOW' AS TIMESTAMP)) < 60) DO S = S;\nEND;\n"
    "INSERT INTO T VALUES (3);\n";

const Lines kConnectionLost = {"Script: {SCRIPT}", "Statement: EXECUTE BLOCK AS*",
                               "Error in script at line 9, SQL code 0: *", "Completed with errors."};

Lines interruptedBy(const std::string& signal) {
    return {"Script: {SCRIPT}", "Statement: EXECUTE BLOCK AS*",
            "Error in script at line 9, SQL code 0: operation was cancelled*",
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

// Waits until veskrun's attachment is busy in the block.
bool blockRunning(const TestDatabase& db) {
    for (int i = 0; i < 150; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string busy = db.Values(
            "SELECT COUNT(*) FROM MON$STATEMENTS S JOIN MON$ATTACHMENTS A USING (MON$ATTACHMENT_ID) WHERE A." +
            kVeskrunAttachment + " AND S.MON$STATE = 1 AND S.MON$SQL_TEXT STARTING WITH 'EXECUTE BLOCK'");
        if (busy == "1\n") return true;
    }
    return false;
}

// The expected lines with the script's name in place of {SCRIPT}.
Lines withScript(Lines expected, const std::string& script) {
    for (std::string& line : expected) {
        if (line == "Script: {SCRIPT}") line = "Script: " + script;
    }
    return expected;
}

// veskrun on a database of a private server, in the background.
struct BackgroundRun {
    BackgroundRun(const TestDatabase& db, const std::filesystem::path& script, const std::filesystem::path& log,
                  const Lines& options) {
        Lines args = {script.string(), "-D" + db.ConnectString(), "-U" + TestUser(), "-E", "-V" + log.string()};
        args.insert(args.end(), options.begin(), options.end());
        ProgramRunOptions run;
        run.onStart = [this](pid_t started) { pid = started; };
        result = std::async(std::launch::async, [args, run] { return RunVeskrun(args, run); });
    }
    // Sends veskrun a signal, once it runs (never to PID 0: that would be the test's own group).
    void signal(int signal) const {
        for (int i = 0; i < 100 && pid == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (pid > 0) ::kill(pid, signal);
    }

    std::atomic<pid_t> pid{0};
    std::future<ProgramResult> result;
};

// A count as isql lists it; -1 for anything else (an error text).
int rowCount(const std::string& value) {
    try {
        return std::stoi(value);
    } catch (const std::exception&) {
        return -1;
    }
}

void runCase(const CutCase& c) {
    SCOPED_TRACE(c.name);
    PrivateServer server;
    TestDatabase db(server, MadeBy::Isql);
    db.Isql("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n");
    const auto script = db.Dir().WriteFile("long.sql", kScript);
    const auto log = db.Dir().Path() / "run.log";
    BackgroundRun run(db, script, log, c.options);

    const bool running = blockRunning(db);
    if (running) {
        switch (c.cut) {
            case Cut::DropAttachment:
                db.Isql("DELETE FROM MON$ATTACHMENTS WHERE " + kVeskrunAttachment + ";\nCOMMIT;");
                break;
            case Cut::KillServer: server.Kill(); break;
            case Cut::Interrupt: run.signal(SIGINT); break;
            case Cut::Terminate: run.signal(SIGTERM); break;
        }
    }
    ASSERT_EQ(run.result.wait_for(std::chrono::seconds(90)), std::future_status::ready);
    const ProgramResult result = run.result.get();
    ASSERT_TRUE(running);

    EXPECT_EQ(result.exitStatus, 1);
    ExpectLines(LogFileMessages(ReadFileBytes(log)), withScript(c.expected, script.string()));
    // What reached the disk, read by the embedded engine once the server is gone.
    server.Kill();
    EXPECT_EQ(db.FileValues("SELECT ID FROM T ORDER BY ID"), "1\n");
}

TEST(RunCutShort, EndsWithAnErrorAndKeepsOnlyCommittedWork) {
    for (const CutCase& c : kCases) runCase(c);
}

// SIGINT in a run of many short statements, most of the time between two of
// them: the run stops at the next one and keeps whole committed chunks only.
TEST(RunCutShort, InterruptBetweenStatements) {
    constexpr int kRows = 30000;
    constexpr int kChunk = 100;
    for (const char* noStop : {"", "-N"}) {
        SCOPED_TRACE(*noStop ? "-N" : "without -N");
        PrivateServer server;
        TestDatabase db(server, MadeBy::Isql);
        db.Isql("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n");
        std::string text;
        for (int i = 1; i <= kRows; ++i) {
            text += "INSERT INTO T VALUES (" + std::to_string(i) + ");\n";
            if (i % kChunk == 0) text += "COMMIT WORK;\n";
        }
        const auto script = db.Dir().WriteFile("many.sql", text);
        const auto log = db.Dir().Path() / "run.log";
        BackgroundRun run(db, script, log, *noStop ? Lines{noStop} : Lines{});

        // Interrupt once a few chunks are committed.
        bool committed = false;
        for (int i = 0; i < 300 && !committed; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            committed = rowCount(db.Values("SELECT COUNT(*) FROM T")) >= 3 * kChunk;
        }
        if (committed) run.signal(SIGINT);
        ASSERT_EQ(run.result.wait_for(std::chrono::seconds(90)), std::future_status::ready);
        const ProgramResult result = run.result.get();
        ASSERT_TRUE(committed);

        EXPECT_EQ(result.exitStatus, 1);
        const Lines lines = LogFileMessages(ReadFileBytes(log));
        // The statement the signal cut, if it cut one, then the end.
        ASSERT_TRUE(lines.size() == 3 || lines.size() == 5) << ::testing::PrintToString(lines);
        if (lines.size() == 5) {
            EXPECT_TRUE(lines[2].find("operation was cancelled") != std::string::npos) << lines[2];
        }
        EXPECT_EQ(lines[lines.size() - 2], "Script execution interrupted by SIGINT");
        EXPECT_EQ(lines.back(), "Completed with errors.");
        server.Kill();
        const int count = rowCount(db.FileValues("SELECT COUNT(*) FROM T"));
        EXPECT_GE(count, 3 * kChunk);
        EXPECT_LT(count, kRows);
        EXPECT_EQ(count % kChunk, 0) << count;
    }
}

}  // namespace
