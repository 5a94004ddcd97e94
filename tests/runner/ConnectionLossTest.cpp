// The server ends veskrun's connection in the middle of a run over TCP. The
// test server is shared, so instead of killing it the test has the server
// drop veskrun's attachment (DELETE FROM MON$ATTACHMENTS), which the client
// sees as a connection the server has shut down.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "support/ProgramRun.h"
#include "support/ScratchDatabase.h"

namespace {

TEST(ConnectionLoss, RunEndsWithAnErrorAndKeepsOnlyCommittedWork) {
    ScratchDatabase db(FirebirdSide::Server);
    db.Isql("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n");
    // The block runs for up to 60 seconds unless its connection goes first.
    auto script = db.Dir().WriteFile(
        "long.sql",
        "INSERT INTO T VALUES (1);\nCOMMIT WORK;\nINSERT INTO T VALUES (2);\n"
        "EXECUTE BLOCK AS\nDECLARE S TIMESTAMP;\nBEGIN\n  S = CAST('NOW' AS TIMESTAMP);\n"
        "  WHILE (DATEDIFF(SECOND FROM S TO CAST('NOW' AS TIMESTAMP)) < 60) DO S = S;\nEND;\n"
        "INSERT INTO T VALUES (3);\n");
    auto log = db.Dir().Path() / "run.log";

    auto run = std::async(std::launch::async, [&] {
        return RunVeskrun({script.string(), "-D" + db.Path(), "-Pmasterkey", "-E", "-V" + log.string()});
    });

    // Drop veskrun's attachment once it is busy in the block.
    const std::string own = "MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$REMOTE_PROCESS CONTAINING 'veskrun'";
    bool dropped = false;
    for (int i = 0; i < 100 && !dropped; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::string busy = db.Values("SELECT COUNT(*) FROM MON$STATEMENTS S JOIN MON$ATTACHMENTS A USING "
                                     "(MON$ATTACHMENT_ID) WHERE A." + own +
                                     " AND S.MON$STATE = 1 AND S.MON$SQL_TEXT STARTING WITH 'EXECUTE BLOCK'");
        if (busy == "1\n") {
            db.Isql("DELETE FROM MON$ATTACHMENTS WHERE " + own + ";\nCOMMIT;");
            dropped = true;
        }
    }
    ASSERT_TRUE(dropped);
    ASSERT_EQ(run.wait_for(std::chrono::seconds(90)), std::future_status::ready);
    ProgramResult result = run.get();

    EXPECT_EQ(result.exitStatus, 1);
    auto lines = LogFileMessages(ReadFileBytes(log));
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Script: " + script.string());
    EXPECT_TRUE(lines[1].starts_with("Statement: EXECUTE BLOCK AS")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("Error in script at line 9, SQL code 0: ")) << lines[2];
    EXPECT_EQ(lines[3], "Completed with errors.");
    EXPECT_EQ(db.Values("SELECT ID FROM T ORDER BY ID"), "1\n");
}

}  // namespace
