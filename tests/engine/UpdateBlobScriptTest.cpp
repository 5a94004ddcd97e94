// UPDATE_BLOB inside a whole script run: after definitions in the same script,
// with values that span lines and hold the terminator.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/ZConnection.h"
#include "engine/ScriptEngine.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

namespace {

// The script defines a table and a procedure under SET TERM, commits, and then runs UPDATE_BLOB.
// The first statement's values span lines and hold ';' and doubled quotes, and its Base64 value is
// broken over a line with leading blanks. The lower-case update_blob then replaces ADDED for key 1
// using a dd.mm.yyyy date.
const char* const kScript =
    "CREATE TABLE DOCS (ID INTEGER NOT NULL PRIMARY KEY, BODY BLOB SUB_TYPE TEXT CHARACTER SET UTF8,"
    " DATA BLOB SUB_TYPE 0, ADDED DATE);\n"
    "SET TERM ^ ;\n"
    "CREATE PROCEDURE TOUCH (X INTEGER) AS BEGIN UPDATE DOCS SET ADDED = CURRENT_DATE WHERE ID = :X; END^\n"
    "SET TERM ; ^\n"
    "COMMIT WORK;\n"
    "UPDATE_BLOB DOCS (ID, @BODY, ?DATA, ADDED)\n"
    "VALUES (1, 'Zürich; ''quoted''\n"
    "second line', 'AAEC\n"
    "  /w==', '2024-12-31')\n"
    "MATCHING (ID);\n"
    "EXECUTE PROCEDURE TOUCH 2;\n"
    "update_blob DOCS (ID, ADDED) VALUES (1, '01.02.2025') MATCHING (ID);\n"
    "UPDATE_BLOB DOCS (ID, @BODY) VALUES (2, null) MATCHING (ID);\n";

TEST(UpdateBlobScript, RunsAfterDefinitionsInTheSameScript) {
    TestDatabase database;
    TempDir dir;
    std::unique_ptr<TZConnection> connection = database.Connect();
    TIBScriptEngine engine;
    std::vector<std::string> errors;
    // Each script error is kept as its number and message, so the check below can list any that
    // occur.
    engine.OnExecuteError = [&](TIBScriptEngine&, int32_t no, int32_t, std::string_view, int32_t,
                                const std::string& msg, bool&,
                                bool&) { errors.push_back(std::to_string(no) + ": " + msg); };
    engine.SetDatabase(connection.get());
    engine.LoadFromFile(dir.WriteFile("script.sql", kScript).string());
    engine.ExecuteScript();
    EXPECT_EQ(errors, std::vector<std::string>{});
    // The connection is released before the rows are read back through the test database.
    connection.reset();

    using Rows = std::vector<std::vector<std::string>>;
    // Key 2 is all nulls: TOUCH 2 ran before any row 2 existed, and the last statement inserted
    // key 2 with a null BODY.
    EXPECT_EQ(database.Rows("select ID, BODY, DATA, cast(ADDED as varchar(10)) from DOCS order by ID"),
              (Rows{{"1", "Zürich; 'quoted'\nsecond line", "000102FF", "2025-02-01"}, {"2", "NULL", "NULL", "NULL"}}));
}

}  // namespace
