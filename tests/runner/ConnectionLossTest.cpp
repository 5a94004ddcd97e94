// A run whose connection goes away in the middle of a statement, over TCP:
// the server drops veskrun's attachment (DELETE FROM MON$ATTACHMENTS) or dies.
// Each case runs on a server of its own, which the test may kill; the run must
// end with the error lines and keep only the work before the last COMMIT WORK.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "support/Credentials.h"
#include "support/PrivateServer.h"
#include "support/ProgramRun.h"
#include "support/ScratchDatabase.h"

namespace {

using Lines = std::vector<std::string>;

enum class Cut { DropAttachment, KillServer };

struct CutCase {
    const char* name;
    Cut cut;
    Lines options;   // besides the script, -D, -U, -E and -V
    Lines expected;  // log messages; a final "*" matches a prefix
};

// Work committed, work left open, then a block that runs for up to 60 seconds
// unless its connection goes first, then more work.
const char* kScript =
    "INSERT INTO T VALUES (1);\nCOMMIT WORK;\nINSERT INTO T VALUES (2);\n"
    "EXECUTE BLOCK AS\nDECLARE S TIMESTAMP;\nBEGIN\n  S = CAST('NOW' AS TIMESTAMP);\n"
    "  WHILE (DATEDIFF(SECOND FROM S TO CAST('NOW' AS TIMESTAMP)) < 60) DO S = S;\nEND;\n"
    "INSERT INTO T VALUES (3);\n";

const Lines kCutInTheBlock = {"Script: {SCRIPT}", "Statement: EXECUTE BLOCK AS*",
                              "Error in script at line 9, SQL code 0: *", "Completed with errors."};

const std::vector<CutCase> kCases = {
    {"the server drops the attachment", Cut::DropAttachment, {}, kCutInTheBlock},
    {"the server dies", Cut::KillServer, {}, kCutInTheBlock},
};

const std::string kVeskrunAttachment =
    "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$REMOTE_PROCESS CONTAINING 'veskrun'";

// Waits until veskrun's attachment is busy in the block.
bool blockRunning(const ScratchDatabase& db) {
    for (int i = 0; i < 150; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const std::string busy = db.Values(
            "SELECT COUNT(*) FROM MON$STATEMENTS S JOIN MON$ATTACHMENTS A USING (MON$ATTACHMENT_ID) WHERE A." +
            kVeskrunAttachment + " AND S.MON$STATE = 1 AND S.MON$SQL_TEXT STARTING WITH 'EXECUTE BLOCK'");
        if (busy == "1\n") return true;
    }
    return false;
}

void expectLines(const Lines& actual, const Lines& expected, const std::string& script) {
    ASSERT_EQ(actual.size(), expected.size()) << ::testing::PrintToString(actual);
    for (size_t i = 0; i < expected.size(); ++i) {
        std::string want = expected[i];
        if (want == "Script: {SCRIPT}") want = "Script: " + script;
        if (want.ends_with("*")) {
            EXPECT_TRUE(actual[i].starts_with(want.substr(0, want.size() - 1))) << "line " << i << ": " << actual[i];
        } else {
            EXPECT_EQ(actual[i], want) << "line " << i;
        }
    }
}

void runCase(const CutCase& c) {
    SCOPED_TRACE(c.name);
    PrivateServer server;
    ScratchDatabase db(server);
    db.Isql("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n");
    const auto script = db.Dir().WriteFile("long.sql", kScript);
    const auto log = db.Dir().Path() / "run.log";

    Lines args = {script.string(), "-D" + db.ConnectString(), "-U" + TestUser(), "-E", "-V" + log.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    auto run = std::async(std::launch::async, [&] { return RunVeskrun(args); });

    const bool running = blockRunning(db);
    if (running) {
        switch (c.cut) {
            case Cut::DropAttachment:
                db.Isql("DELETE FROM MON$ATTACHMENTS WHERE " + kVeskrunAttachment + ";\nCOMMIT;");
                break;
            case Cut::KillServer:
                server.Kill();
                break;
        }
    }
    ASSERT_EQ(run.wait_for(std::chrono::seconds(90)), std::future_status::ready);
    const ProgramResult result = run.get();
    ASSERT_TRUE(running);

    EXPECT_EQ(result.exitStatus, 1);
    expectLines(LogFileMessages(ReadFileBytes(log)), c.expected, script.string());
    // What reached the disk, read by the embedded engine once the server is gone.
    server.Kill();
    EXPECT_EQ(db.FileValues("SELECT ID FROM T ORDER BY ID"), "1\n");
}

TEST(ConnectionLoss, RunEndsWithAnErrorAndKeepsOnlyCommittedWork) {
    for (const CutCase& c : kCases) runCase(c);
}

}  // namespace
