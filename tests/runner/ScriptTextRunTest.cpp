// What the script file itself holds, run end to end by the built program on a
// real Firebird: bytes a script must not hold, text left at its end, SET TERM
// as users write it, words that only look like blocks, routine bodies in any
// letter case. Its lines, exit status and what the database holds afterwards.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/Credentials.h"
#include "support/ExpectedLines.h"
#include "support/ProgramRun.h"
#include "support/TestDatabase.h"

namespace {

using namespace std::string_literals;
using Lines = std::vector<std::string>;

// Each case runs on a fresh database holding only the two rows from kSetup. A case that expects a
// refusal therefore expects the check to read back exactly "1\n2\n".
struct TextRunCase {
    const char* name;
    // This is a std::string, and the literals below use the s suffix, so that an embedded "\0"
    // stays in the script. A plain const char* would end the text at the NUL byte.
    std::string script;
    Lines options;   // besides the script, -D, -P, -E and -V
    Lines expected;  // messages after the "Script: " line; a final "*" matches a prefix
    // The status the program must return: 0 when every statement ran, 1 when the script was
    // refused or a statement failed.
    int exitStatus;
    const char* check;   // one-column query read afterwards through isql
    // Each value ends in a newline, so rows 1 and 2 read "1\n2\n". The database is checked even
    // after a failing run, to prove nothing was applied.
    const char* values;  // its values, one per line
};

// Two committed rows: a script refused whole leaves them as they are.
const char* kSetup =
    "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\nCOMMIT;\n"
    "INSERT INTO T VALUES (1, 'a');\nINSERT INTO T VALUES (2, 'b');\nCOMMIT;\n";

// Builds the expected completion line with the duration already written as "X", because
// afterScriptLine rewrites the real duration the same way. For example, done(2) gives "Script
// execution completed (total statements: 2, execution time X), committing...".
std::string done(int statements) {
    return "Script execution completed (total statements: " + std::to_string(statements) +
           ", execution time X), committing...";
}

// Worked trace of the routine case. The execute block inserts 3, and the altered P1(2) yields
// 2*3=6. P2(4) yields 4+1=5 and PK.Q(1) yields 1+100=101, while Execute Procedure P2(8) writes
// nothing. That gives 1,2,3,5,6,101 from 11 statements. In the WIN1252 case, byte 30 is the 0xE9
// after "caf", counting from 1 in the statement text.
const std::vector<TextRunCase> kCases = {
    {"the same script without its NUL byte runs",
     "INSERT INTO T VALUES (3, 'c');\nDELETE FROM T WHERE ID = 2;\n"s,
     {},
     {done(2), "Done."},
     0,
     "select ID from T order by ID",
     "1\n3\n"},
    {"a NUL byte refuses the whole script",
     "INSERT INTO T VALUES (3, 'c');\nDELETE FROM T\0 WHERE ID = 2;\n"s,
     {},
     {"Exception: Script holds a NUL byte at line 2, pos 15"},
     1,
     "select ID from T order by ID",
     "1\n2\n"},

    {"a last statement without its terminator stops the run before anything",
     "INSERT INTO T VALUES (3, 'c');\nINSERT INTO T VALUES (4, 'd')"s,
     {},
     {"Exception: Statement is not terminated before end of script"},
     1,
     "select ID from T order by ID",
     "1\n2\n"},
    {"a script that ends under another terminator stops the run before anything",
     "SET TERM ^ ;\nINSERT INTO T VALUES (3, 'c')^\nINSERT INTO T VALUES (4, 'd');\n"s,
     {},
     {"Exception: Statement is not terminated before end of script"},
     1,
     "select ID from T order by ID",
     "1\n2\n"},
    {"comments after the last terminator are no statement",
     "INSERT INTO T VALUES (3, 'c');\n-- the end\n/* really */\n"s,
     {},
     {done(1), "Done."},
     0,
     "select ID from T order by ID",
     "1\n2\n3\n"},

    {"a form feed after the last terminator is blank",
     "INSERT INTO T VALUES (3, 'c');\nCOMMIT WORK;\n\f"s,
     {},
     {done(2), "Done."},
     0,
     "select ID from T order by ID",
     "1\n2\n3\n"},
    {"a statement commented out between /*/ and /*/ does not run",
     "INSERT INTO T VALUES (3, 'c');\nCOMMIT WORK;\n/*/ DELETE FROM T; /*/\nINSERT INTO T VALUES (4, 'd');\n"s,
     {},
     {done(3), "Done."},
     0,
     "select ID from T order by ID",
     "1\n2\n3\n4\n"},
    {"a comment that /*/ opens and nothing closes stops the run before anything",
     "INSERT INTO T VALUES (3, 'c');\n/*/ DELETE FROM T;\n"s,
     {},
     {"Exception: Comment is not closed before end of script"},
     1,
     "select ID from T order by ID",
     "1\n2\n"},
    {"a quoted name left open stops the run before anything",
     "INSERT INTO T VALUES (3, 'c');\nUPDATE T SET NAME = 'x' WHERE \"ID = 1;\n"s,
     {},
     {"Exception: Quoted name is not closed before end of script"},
     1,
     "select ID from T order by ID",
     "1\n2\n"},

    {"SET TERM as isql users write it",
     "SET TERM ^ ;\nEXECUTE BLOCK AS BEGIN INSERT INTO T VALUES (3, 'c'); END^\nSET TERM ;^\n"
     "INSERT INTO T VALUES (4, 'd');\nset\tterm\n! ;\nEXECUTE BLOCK AS BEGIN INSERT INTO T VALUES (5, 'e'); END!\n"
     "SET  TERM ; !\n"s,
     {},
     {done(3), "Done."},
     0,
     "select ID from T order by ID",
     "1\n2\n3\n4\n5\n"},

    {"a collation insensitive to case",
     "CREATE COLLATION CI FOR UTF8 FROM UNICODE CASE INSENSITIVE;\nINSERT INTO T VALUES (3, 'c');\n"s,
     {},
     {done(2), "Done."},
     0,
     "select trim(rdb$collation_name) from rdb$collations where rdb$collation_name = 'CI'",
     "CI\n"},

    // Routine bodies keep their :names whatever the letter case of the first word.
    {"routine definitions in any letter case keep their :names",
     "create or alter procedure P1 (X integer) returns (Y integer) as begin y = :x * 2; suspend; end;\n"
     "recreate procedure P2 (X integer) returns (Y integer) as declare z integer; begin z = :x; y = :z + 1; "
     "suspend; end;\n"
     "create package PK as begin procedure Q (X integer) returns (Y integer); end;\n"
     "recreate package body PK as begin procedure Q (X integer) returns (Y integer) as begin y = :x + 100; "
     "suspend; end end;\n"
     "Alter Procedure P1 (X integer) returns (Y integer) as begin y = :x * 3; suspend; end;\n"
     "commit;\n"
     "execute block as declare n integer = 3; begin insert into T values (:n, 'n'); end;\n"
     "Execute Procedure P2(8);\n"
     "INSERT INTO T SELECT Y, 'p1' FROM P1(2);\nINSERT INTO T SELECT Y, 'p2' FROM P2(4);\n"
     "INSERT INTO T SELECT Y, 'q' FROM PK.Q(1);\n"s,
     {},
     {done(11), "Done."},
     0,
     "select ID from T order by ID",
     "1\n2\n3\n5\n6\n101\n"},
    {"a :name anywhere else still fails its statement",
     "insert into T values (7, :NAME);\n"s,
     {},
     {"Statement: insert into T values (7, :NAME);",
      "Error in script at line 1, SQL code 0: Parameter :NAME has no value: a script cannot bind parameters",
      "Completed with errors."},
     1,
     "select ID from T order by ID",
     "1\n2\n"},
    {"words that only begin like CREATE or EXECUTE recognise :names",
     "CREATED :X;\n"s,
     {},
     {"Statement: CREATED :X;",
      "Error in script at line 1, SQL code 0: Parameter :X has no value: a script cannot bind parameters",
      "Completed with errors."},
     1,
     "select ID from T order by ID",
     "1\n2\n"},

    // Bytes that are not UTF-8 reach the server as they are, as isql sends them.
    {"a Latin-1 byte in a literal fails the statement with the server's message",
     "INSERT INTO T VALUES (3, 'caf\xE9');\n"s,
     {},
     {"Statement: INSERT INTO T VALUES (3, 'caf\xE9');",
      "Error in script at line 1, SQL code 0: Dynamic SQL Error\n-SQL error code = -104\n-Malformed string\n*",
      "Completed with errors."},
     1,
     "select ID from T order by ID",
     "1\n2\n"},
    {"Latin-1 bytes in comments between statements change nothing",
     "-- caf\xE9\nINSERT INTO T VALUES (3, 'c');\n/* \xE9 */ INSERT INTO T VALUES (4, 'd'); -- \xE9\n"s,
     {},
     {done(2), "Done."},
     0,
     "select ID from T order by ID",
     "1\n2\n3\n4\n"},
    {"converting to another character set names the byte that is not UTF-8",
     "INSERT INTO T VALUES (3, 'caf\xE9');\n"s,
     {"-CWIN1252"},
     {"Statement: INSERT INTO T VALUES (3, 'caf\xE9');",
      "Error in script at line 1, SQL code 0: Cannot convert the text to the character set WIN1252: "
      "byte 30 (0xE9) is not UTF-8",
      "Completed with errors."},
     1,
     "select ID from T order by ID",
     "1\n2\n"},
    {"a byte-order mark is dropped",
     "\xEF\xBB\xBFINSERT INTO T VALUES (3, 'caf\xC3\xA9');\n"s,
     {},
     {done(1), "Done."},
     0,
     "select NAME from T where ID = 3",
     "caf\xC3\xA9\n"},
};

// Keeps only the messages after the first line starting "Script: ", so anything logged before that
// line, and the line itself, is never compared. If no such line exists the result is empty, and
// any case expecting messages fails.
Lines afterScriptLine(const Lines& messages) {
    // Static, so it is compiled once for all cases. "[^)]*" stops at the first ')', so "execution
    // time 0.25s)" becomes "execution time X)".
    static const std::regex duration("execution time [^)]*\\)");
    Lines out;
    bool seen = false;
    for (const std::string& m : messages) {
        if (seen) out.push_back(std::regex_replace(m, duration, "execution time X)"));
        // The flag is updated after the push, which is why the "Script: " line itself is left out.
        seen = seen || m.starts_with("Script: ");
    }
    return out;
}

void runCase(DbKind side, const TextRunCase& c) {
    SCOPED_TRACE(c.name);
    // The setup is made and committed through isql before the program starts, so the program's run
    // is the only thing that can change the two rows.
    TestDatabase db(side, MadeBy::Isql);
    db.Isql(kSetup);
    const auto script = db.Dir().WriteFile("run.sql", c.script);
    const auto log = db.Dir().Path() / "run.log";
    // The embedded run passes a relative name, so it relies on workDir below being the database
    // directory. The server run passes the full path.
    const std::string dbArg = side == DbKind::Server ? db.Path() : "test.fdb";
    // The messages are read back from the -V log file, not from the program's output streams.
    Lines args = {script.string(), "-D" + dbArg, "-U" + TestUser(), "-E", "-V" + log.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ProgramRunOptions options;
    options.workDir = db.Dir().Path();
    const ProgramResult result = RunVeskrun(args, options);

    // EXPECT rather than ASSERT, so the status, the lines and the database are all reported for a
    // failing case.
    EXPECT_EQ(result.exitStatus, c.exitStatus);
    ExpectLines(afterScriptLine(LogFileMessages(ReadFileBytes(log))), c.expected);
    EXPECT_EQ(db.Values(c.check), c.values);
}

class ScriptTextRun : public ::testing::TestWithParam<DbKind> {};

// One test runs every case in order for the given kind. The SCOPED_TRACE in runCase names the case
// that failed.
TEST_P(ScriptTextRun, LinesExitStatusAndDatabase) {
    for (const TextRunCase& c : kCases) runCase(GetParam(), c);
}

// The suite runs once against the embedded engine and once through the server. The name generator
// turns each kind into a readable test-name suffix.
INSTANTIATE_TEST_SUITE_P(Firebird, ScriptTextRun, ::testing::Values(DbKind::Embedded, DbKind::Server),
                         [](const auto& info) { return std::string(DbKindName(info.param)); });

}  // namespace
