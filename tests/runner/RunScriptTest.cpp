// The built program runs scripts against a real Firebird, embedded (relative
// path) and through the server (absolute path, sent to 127.0.0.1): its lines,
// its exit status and what the database holds afterwards.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "support/Credentials.h"
#include "support/ExpectedLines.h"
#include "support/Ports.h"
#include "support/PrivateServer.h"
#include "support/ProgramRun.h"
#include "support/TestDatabase.h"

namespace {

using Lines = std::vector<std::string>;

// One table row for runCase: a script, extra options, the log lines expected, an exit status and
// an optional check of the database afterwards.
struct ScriptCase {
    const char* name;
    const char* script;
    Lines options;   // besides the script, -D, -P and -V
    Lines expected;  // messages from the "Script: " line on; "{SCRIPT}", "{DB}" filled in; a final "*" matches a prefix
    int exitStatus;
    const char* check;   // one-column query read afterwards through isql ("" for none)
    const char* values;  // its values, one per line
};

// Run through isql before each case, so every script starts with an empty table T. Its ID is a
// primary key, the key that the duplicate-insert case collides on.
const char* kSetup = "CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20));\n";

// Replaces every occurrence of each placeholder in turn. The search resumes after the inserted
// value, so a value that itself contains a placeholder is not expanded again. With text "{DB}
// {DB}" and db "x.fdb", the result is "x.fdb x.fdb".
std::string fill(std::string text, const std::string& script, const std::string& db) {
    for (auto [key, value] : {std::pair<std::string, std::string>{"{SCRIPT}", script}, {"{DB}", db}}) {
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
            text.replace(at, key.size(), value);
        }
    }
    return text;
}

// Messages from the "Script: " line on (all of them under -S, which hides it
// and the banner), the run's duration blotted out.
Lines fromScriptLine(const Lines& messages) {
    // The elapsed time changes from run to run, so the part from "execution time" to the closing
    // parenthesis becomes a fixed "execution time X)".
    static const std::regex duration("execution time [^)]*\\)");
    Lines out;
    // seen starts true only when no message starts with "Script: ", so under -S every message is
    // kept; otherwise the messages before that line are dropped.
    bool seen =
        std::none_of(messages.begin(), messages.end(), [](const std::string& m) { return m.starts_with("Script: "); });
    for (const std::string& m : messages) {
        seen = seen || m.starts_with("Script: ");
        if (seen) out.push_back(std::regex_replace(m, duration, "execution time X)"));
    }
    return out;
}

// The set-up lines that follow "Script: " in a plain run, in order; with() puts them in front of a
// case's own lines. Cases run with -E expect only the "Script: " line of them.
const Lines kReport = {"Script: {SCRIPT}", "Database: {DB}", "Connect using: autodetect", "SQL dialect: 3",
                       "Database connected succesfully"};

Lines with(const Lines& head, const Lines& tail) {
    Lines all = head;
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
}

// The count after this prefix covers the statements run, failed ones included: the -N case with
// four INSERTs reports 4 though one of them failed.
const std::string kDone = "Script execution completed (total statements: ";

const std::vector<ScriptCase> kCases = {
    {"traced run with a plain COMMIT between DDL and DML",
     "CREATE TABLE U (A INTEGER);\nCOMMIT;\nINSERT INTO U VALUES (1);\nSELECT A FROM U;\nSELECT A FROM U WHERE A > 1;\n",
     {"-T"},
     with(kReport, {">> CREATE TABLE U (A INTEGER);", "Done statement 0, line 1", ">> COMMIT;",
                    "Done statement 1, line 2", ">> INSERT INTO U VALUES (1);", "Done statement 2, line 3", ">> A=1",
                    ">> SELECT A FROM U;", "Done statement 3, line 4", ">> <EOF>", ">> SELECT A FROM U WHERE A > 1;",
                    "Done statement 4, line 5", kDone + "5, execution time X), committing...", "Done."}),
     0,
     "select count(*) from U",
     "1\n"},
    {"a rejected statement stops the run and rolls back",
     "INSERT INTO T VALUES (1, 'a');\nINSERT INTO NOPE VALUES (2);\nINSERT INTO T VALUES (3, 'c');\n",
     {},
     with(kReport, {"Statement: INSERT INTO NOPE VALUES (2);", "Error in script at line 2, SQL code 0: *",
                    "Completed with errors."}),
     1,
     "select count(*) from T",
     "0\n"},
    {"with -N the run goes on after the roll-back",
     "INSERT INTO T VALUES (1, 'a');\nINSERT INTO NOPE VALUES (2);\nINSERT INTO T VALUES (3, 'c');\n"
     "INSERT INTO T VALUES (4, 'd');\n",
     {"-N"},
     with(kReport, {"Statement: INSERT INTO NOPE VALUES (2);", "Error in script at line 2, SQL code 0: *",
                    kDone + "4, execution time X), committing...", "Done."}),
     1,
     "select ID from T order by ID",
     "3\n4\n"},
    {"with -T and -N a failed statement is traced after its error lines",
     "INSERT INTO NOPE VALUES (1);\nINSERT INTO T VALUES (2, 'b');\n",
     {"-T", "-N", "-E"},
     {"Script: {SCRIPT}", "Statement: INSERT INTO NOPE VALUES (1);", "Error in script at line 1, SQL code 0: *",
      ">> INSERT INTO NOPE VALUES (1);", "Done statement 0, line 1", ">> INSERT INTO T VALUES (2, 'b');",
      "Done statement 1, line 2", kDone + "2, execution time X), committing...", "Done."},
     1,
     "select ID from T",
     "2\n"},
    {"work before COMMIT WORK survives a later failure",
     "INSERT INTO T VALUES (1, 'a');\nCOMMIT WORK;\nINSERT INTO T VALUES (2, 'b');\nINSERT INTO T VALUES (1, 'dup');\n",
     {"-E"},
     {"Script: {SCRIPT}", "Statement: INSERT INTO T VALUES (1, 'dup');", "Error in script at line 4, SQL code 0: *",
      "Completed with errors."},
     1,
     "select ID from T order by ID",
     "1\n"},
    {"-S shows the summary only",
     "INSERT INTO T VALUES (1, 'a');\n{$IFEXISTS select 1 from T where ID = 1}\nINSERT INTO T VALUES (2, 'b');\n"
     "{$ELSE}\nINSERT INTO T VALUES (3, 'c');\n{$ENDIF}\n",
     {"-S"},
     {kDone + "3, execution time X), committing...", "Done."},
     0,
     "select ID from T order by ID",
     "1\n2\n"},
    {"SET TRANSACTION fails but keeps the connection: with -N the run goes on",
     "INSERT INTO T VALUES (1, 'a');\nSET TRANSACTION READ COMMITTED;\nINSERT INTO T VALUES (2, 'b');\n",
     {"-N", "-E"},
     {"Script: {SCRIPT}", "Statement: SET TRANSACTION READ COMMITTED;",
      "Error in script at line 2, SQL code 0: invalid transaction handle (expecting explicit transaction start)*",
      kDone + "3, execution time X), committing...", "Done."},
     1,
     "select ID from T order by ID",
     "2\n"},
    {"a failing directive query ends the run even with -N",
     "INSERT INTO T VALUES (1, 'a');\n{$IFNOTEXISTS select 1 from NOPE}\nINSERT INTO T VALUES (2, 'b');\n{$ENDIF}\n"
     "INSERT INTO T VALUES (3, 'c');\n",
     {"-N"},
     with(kReport, {"Statement: select 1 from NOPE", "Error in script at line 2, SQL code 0: *",
                    kDone + "3, execution time X), committing...", "Done."}),
     1,
     "select count(*) from T",
     "0\n"},
    {"a malformed script executes nothing",
     "INSERT INTO T VALUES (1, 'a');\nEXECUTE BLOCK AS\nBEGIN\n",
     {},
     with(kReport, {"Exception: Block is not closed before end of script"}),
     1,
     "select count(*) from T",
     "0\n"},
    {"an empty script",
     "-- nothing to do\n",
     {},
     with(kReport, {kDone + "0, execution time X), committing...", "Done."}),
     0,
     "select count(*) from T",
     "0\n"},
    {"CREATE DATABASE fails: the later DDL does not land in the -D database",
     "CREATE DATABASE 'cd.fdb';\nCREATE TABLE U (A INTEGER);\n",
     {},
     with(kReport,
          {"Statement: CREATE DATABASE 'cd.fdb';",
           "Error in script at line 1, SQL code 0: CREATE DATABASE cannot run inside a script: the database is "
           "given with -D",
           "Completed with errors."}),
     1,
     "select count(*) from rdb$relations where rdb$relation_name = 'U'",
     "0\n"},
    {"-T: text in character set OCTETS is traced in hexadecimal",
     "SELECT CAST(x'0D0A00FF41' AS CHAR(5) CHARACTER SET OCTETS) AS B, CHAR_LENGTH(GEN_UUID()) AS N FROM RDB$DATABASE;\n",
     {"-T", "-S"},
     {">> B=0D0A00FF41 | N=16",
      ">> SELECT CAST(x'0D0A00FF41' AS CHAR(5) CHARACTER SET OCTETS) AS B, CHAR_LENGTH(GEN_UUID()) AS N FROM "
      "RDB$DATABASE;",
      "Done statement 0, line 1", kDone + "1, execution time X), committing...", "Done."},
     0,
     "select count(*) from T",
     "0\n"},
    {"UPDATE_BLOB after definitions, in lower case",
     "CREATE VIEW V AS SELECT ID FROM T;\nCOMMIT;\nupdate_blob T (ID, NAME) VALUES (5, 'five; 5') MATCHING (ID);\n"
     "UPDATE_BLOB T (ID, NAME) VALUES (5, 'fünf') MATCHING (ID);\n",
     {"-T"},
     with(kReport, {">> CREATE VIEW V AS SELECT ID FROM T;", "Done statement 0, line 1", ">> COMMIT;",
                    "Done statement 1, line 2", ">> update_blob T (ID, NAME) VALUES (5, 'five; 5') MATCHING (ID);",
                    "Done statement 2, line 3", ">> UPDATE_BLOB T (ID, NAME) VALUES (5, 'fünf') MATCHING (ID);",
                    "Done statement 3, line 4", kDone + "4, execution time X), committing...", "Done."}),
     0,
     "select ID || ' ' || NAME from T",
     "5 fünf\n"},
    {"-S with -T: trace lines, rows in order, a statement over two lines reported at its last",
     "INSERT INTO T VALUES (1, 'a');\nINSERT INTO T (ID) VALUES (2);\nSELECT ID, NAME FROM T ORDER BY ID;\n"
     "INSERT INTO\n  NOPE VALUES (3);\nINSERT INTO T VALUES (4, 'd');\n",
     {"-S", "-T"},
     {">> INSERT INTO T VALUES (1, 'a');", "Done statement 0, line 1", ">> INSERT INTO T (ID) VALUES (2);",
      "Done statement 1, line 2", ">> ID=1 | NAME=a", ">> ID=2 | NAME=NULL", ">> SELECT ID, NAME FROM T ORDER BY ID;",
      "Done statement 2, line 3", "Statement: INSERT INTO\n  NOPE VALUES (3);",
      "Error in script at line 5, SQL code 0: *", "Completed with errors."},
     1,
     "select count(*) from T",
     "0\n"},
    {"without -T a query whose later row fails is still a failure",
     "INSERT INTO T VALUES (1, 'a');\nINSERT INTO T VALUES (2, 'b');\nSELECT 10 / (2 - ID) AS Q FROM T;\n",
     {"-E"},
     {"Script: {SCRIPT}", "Statement: SELECT 10 / (2 - ID) AS Q FROM T;",
      "Error in script at line 3, SQL code 0: arithmetic exception*", "Completed with errors."},
     1,
     "select count(*) from T",
     "0\n"},
    {"a failing final commit after a failure with -N: its error line, no summary, the end with errors",
     "INSERT INTO NOPE VALUES (1);\nINSERT INTO T VALUES (1, 'a');\nINSERT INTO T VALUES (2, 'a');\n"
     "CREATE UNIQUE INDEX IX ON T (NAME);\n",
     {"-N", "-E"},
     {"Script: {SCRIPT}", "Statement: INSERT INTO NOPE VALUES (1);", "Error in script at line 1, SQL code 0: *",
      "EZDatabaseError: attempt to store duplicate value*", "Completed with errors."},
     1,
     "select count(*) from T",
     "0\n"},
    {"a failing final commit: its error line and the end with errors",
     "INSERT INTO T VALUES (1, 'a');\nINSERT INTO T VALUES (2, 'a');\nCREATE UNIQUE INDEX IX ON T (NAME);\n",
     {"-E"},
     {"Script: {SCRIPT}", "EZDatabaseError: attempt to store duplicate value*", "Completed with errors."},
     1,
     "select count(*) from T",
     "0\n"},
    {"DROP DATABASE in the middle with -N: later statements fail, the run ends",
     "INSERT INTO T VALUES (1, 'a');\ndrop database;\nINSERT INTO T VALUES (2, 'b');\n",
     {"-N", "-E"},
     {"Script: {SCRIPT}", "Statement: INSERT INTO T VALUES (2, 'b');",
      "Error in script at line 3, SQL code 0: Connection is not opened yet",
      kDone + "3, execution time X), committing...", "Done."},
     1,
     "",
     ""},
    {"DROP DATABASE at the end ends well",
     "INSERT INTO T VALUES (1, 'a');\nDROP DATABASE;\n",
     {},
     with(kReport, {kDone + "2, execution time X), committing...", "Done."}),
     0,
     "",
     ""},
};

// Each case gets a fresh database made by isql with table T and writes its script beside it. The
// program runs with its log sent to a file by -V. The log's lines from "Script: " on are compared
// with the expected ones, and the check query is then read through isql.
void runCase(DbKind side, const ScriptCase& c) {
    SCOPED_TRACE(std::string(c.name) + (side == DbKind::Server ? " (server)" : " (embedded)"));
    TestDatabase db(side, MadeBy::Isql);
    db.Isql(kSetup);
    auto script = db.Dir().WriteFile("run.sql", c.script);
    auto log = db.Dir().Path() / "run.log";

    // The server gets an absolute path (sent to 127.0.0.1), the embedded engine a relative one.
    std::string dbArg = side == DbKind::Server ? db.Path() : "test.fdb";
    // The log reports the embedded path as given and the server path as the database's connect
    // string, so {DB} is filled with that same form.
    std::string reported = side == DbKind::Server ? db.ConnectString() : "test.fdb";
    // -V names the log file, and the messages are read from it rather than from the console.
    Lines args = {script.string(), "-D" + dbArg, "-U" + TestUser(), "-V" + log.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ProgramRunOptions options;
    options.workDir = db.Dir().Path();
    ProgramResult result = RunVeskrun(args, options);

    EXPECT_EQ(result.exitStatus, c.exitStatus);
    // The run must print nothing to its output in these cases.
    EXPECT_EQ(result.output, "");
    Lines expected;
    for (const std::string& line : c.expected) expected.push_back(fill(line, script.string(), reported));
    ExpectLines(fromScriptLine(LogFileMessages(ReadFileBytes(log))), expected);
    // An empty check marks the DROP DATABASE cases, where the database file must no longer exist.
    if (c.check[0] != '\0') {
        EXPECT_EQ(db.Values(c.check), c.values);
    } else {
        EXPECT_FALSE(std::filesystem::exists(db.Path()));
    }
}

// Parameterised over the engine kinds, so each kind runs every case; each instance is named by
// DbKindName.
class ScriptRun : public ::testing::TestWithParam<DbKind> {};

TEST_P(ScriptRun, LinesExitStatusAndDatabase) {
    // All cases run inside one test, each on its own database, and the SCOPED_TRACE in runCase
    // names the failing case.
    for (const ScriptCase& c : kCases) runCase(GetParam(), c);
}

INSTANTIATE_TEST_SUITE_P(Firebird, ScriptRun, ::testing::Values(DbKind::Embedded, DbKind::Server),
                         [](const auto& info) { return std::string(DbKindName(info.param)); });

// Runs that fail before the script: the set-up report, one error line, exit 1.
TEST(RunFaults, ConnectionAndScriptFailures) {
    // Each fault run must end with exit status 1, print nothing, log no success line and never log
    // the wrong password.
    TestDatabase server(DbKind::Server, MadeBy::Isql);
    TempDir dir;
    // The directory is opened to everyone so that the nobody user of the last fault can reach the
    // files in it.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    auto script = dir.WriteFile("run.sql", "SELECT 1 FROM RDB$DATABASE;\n");
    auto unreadable = dir.WriteFile("secret.sql", "SELECT 1 FROM RDB$DATABASE;\n");
    // Only write permission is left, so an ordinary user cannot read this script.
    std::filesystem::permissions(unreadable, std::filesystem::perms::owner_write);
    const std::string missing = (dir.Path() / "missing.fdb").string();

    struct Fault {
        const char* name;
        std::string program;
        Lines args;
        Lines expected;
    };
    const std::string veskrun = VESKRUN_BINARY;
    // The ordinary user may not reach the build directory (a checkout in a
    // private directory): that run is made from a copy in the test's own.
    const auto ownCopy = dir.Path() / "veskrun";
    std::filesystem::copy_file(veskrun, ownCopy);
    // Built from the real password, so it is wrong yet recognisable when each log is searched for
    // it at the end.
    const std::string wrongPassword = TestPassword() + "-wrong";
    // The wrong-password and missing-file rows give -D without -U. The port row uses the number
    // FreePort returns and runs with -E, so only the "Script: " line comes before the error.
    const std::vector<Fault> faults = {
        {"wrong password over TCP",
         veskrun,
         {script.string(), "-D" + server.Path(), "-P" + wrongPassword},
         {"Script: " + script.string(), "Database: " + server.ConnectString(), "Connect using: autodetect",
          "SQL dialect: 3", "EZDatabaseError: *"}},
        {"missing database file",
         veskrun,
         {script.string(), "-D" + missing},
         {"Script: " + script.string(), "Database: 127.0.0.1:" + missing, "Connect using: autodetect", "SQL dialect: 3",
          "EZDatabaseError: *"}},
        {"missing embedded database file",
         veskrun,
         {script.string(), "-Dmissing.fdb"},
         {"Script: " + script.string(), "Database: missing.fdb", "Connect using: autodetect", "SQL dialect: 3",
          "EZDatabaseError: *"}},
        {"nothing listens on the port",
         veskrun,
         {script.string(), "-D127.0.0.1/" + std::to_string(FreePort()) + ":" + missing, "-E"},
         {"Script: " + script.string(), "EZDatabaseError: *"}},
        // Root reads any file, so the run is made as an ordinary user, over TCP.
        {"script without read permission",
         "/usr/sbin/runuser",
         {"-u", "nobody", "--", ownCopy.string(), unreadable.string(), "-D" + server.Path(), "-U" + TestUser(), "-E"},
         {"Script: " + unreadable.string(), "EFOpenError: *"}},
    };
    int number = 0;
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        ProgramRunOptions options;
        options.workDir = dir.Path();
        // A separate log per fault, numbered from 1, keeps one run's lines out of the next run's
        // check.
        const auto log = dir.Path() / ("fault" + std::to_string(++number) + ".log");
        Lines args = f.args;
        args.push_back("-V" + log.string());
        ProgramResult result = RunProgram(f.program, args, options);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(result.output, "");
        const std::string logBytes = ReadFileBytes(log);
        Lines messages = fromScriptLine(LogFileMessages(logBytes));
        // The database layer's messages may run over several lines; the first is enough here.
        if (!messages.empty() && messages.size() > f.expected.size()) messages.resize(f.expected.size());
        ExpectLines(messages, f.expected);
        EXPECT_EQ(logBytes.find("Database connected succesfully"), std::string::npos);
        EXPECT_EQ(logBytes.find(wrongPassword), std::string::npos);  // the password is never written
    }
}

}  // namespace

namespace {

// The "Connect using: " and "SQL dialect: " lines only report: -l and -L reach no connection.
TEST(SetUpReport, ClientLibraryAndDialect) {
    // Every report run uses this embedded database through the relative path test.fdb, resolved
    // against the working directory set below.
    TestDatabase db(DbKind::Embedded, MadeBy::Isql);
    auto script = db.Dir().WriteFile("run.sql", "SELECT 1 FROM RDB$DATABASE;\n");
    // A copy of the program with Windows client names beside it.
    TempDir besideDir;
    const auto copy = besideDir.Path() / "veskrun";
    // The copy lets empty files with client library names be put beside the program without
    // touching the build directory.
    std::filesystem::copy_file(VESKRUN_BINARY, copy);
    struct Report {
        const char* name;
        const char* besideFile;  // put beside the copy first, if any
        std::string program;
        Lines options;
        Lines expected;  // the lines after "Database: "
    };
    // Files are added and never removed. When the third row runs, gds32.dll from the second row is
    // still beside the copy, so its report of fbclient.dll shows that name is preferred when both
    // are present.
    const std::vector<Report> reports = {
        {"-l is shown as given",
         nullptr,
         VESKRUN_BINARY,
         {"-lno-such-lib.so", "-L1"},
         {"Connect using: no-such-lib.so", "SQL dialect: 1", "Database connected succesfully"}},
        {"gds32.dll beside the program",
         "gds32.dll",
         copy.string(),
         {"-L2"},
         {"Connect using: gds32.dll", "SQL dialect: 2", "Database connected succesfully"}},
        {"fbclient.dll comes first",
         "fbclient.dll",
         copy.string(),
         {},
         {"Connect using: fbclient.dll", "SQL dialect: 3", "Database connected succesfully"}},
    };
    for (const Report& r : reports) {
        SCOPED_TRACE(r.name);
        if (r.besideFile != nullptr) besideDir.WriteFile(r.besideFile, "");
        Lines args = {script.string(), "-Dtest.fdb"};
        args.insert(args.end(), r.options.begin(), r.options.end());
        ProgramRunOptions options;
        options.workDir = db.Dir().Path();
        ProgramResult result = RunProgram(r.program, args, options);
        EXPECT_EQ(result.exitStatus, 0);
        // Without -V the lines are read from the console output.
        Lines messages = fromScriptLine(ConsoleMessages(result.output));
        // Messages 0 and 1 are the "Script: " and "Database: " lines; only the lines after them
        // are compared.
        ASSERT_GE(messages.size(), 2 + r.expected.size());
        EXPECT_EQ(Lines(messages.begin() + 2, messages.begin() + 2 + static_cast<long>(r.expected.size())), r.expected);
    }
}

}  // namespace

namespace {

// On a terminal each of the run's lines carries its colour, switched on after
// the line's stamp: green, bright red for errors, bright green for the last;
// the "Statement: " and trace lines stay in the normal colour, without a switch.
TEST(SetUpReport, RunLinesInTheirColours) {
    // normal is the empty string, so a line in the normal colour has its text right after the
    // stamp's "] ", with no escape sequence.
    const std::string normal, green = "\x1b[0;32m", brightRed = "\x1b[0;1;31m", brightGreen = "\x1b[0;1;32m";
    TestDatabase db(DbKind::Embedded, MadeBy::Isql);
    auto script = db.Dir().WriteFile("run.sql", "INSERT INTO NOPE VALUES (1);\nSELECT 1 AS A FROM RDB$DATABASE;\n");
    ProgramRunOptions options;
    options.workDir = db.Dir().Path();
    // Colours are checked with the output going to a terminal.
    options.terminal = true;
    // -N lets the run go on after the failing INSERT, so the later statement, its trace and the
    // final lines all reach the output.
    ProgramResult result = RunVeskrun({script.string(), "-Dtest.fdb", "-T", "-N"}, options);
    EXPECT_EQ(result.exitStatus, 1);
    for (const auto& [colour, message] :
         std::vector<std::pair<std::string, std::string>>{{normal, "Script: "},
                                                          {green, "Database connected succesfully\n"},
                                                          {normal, "Statement: INSERT INTO NOPE VALUES (1);\n"},
                                                          {brightRed, "Error in script at line 1, SQL code 0: "},
                                                          {normal, ">> INSERT INTO NOPE VALUES (1);\n"},
                                                          {green, "Done statement 0, line 1\n"},
                                                          {normal, ">> A=1\n"},
                                                          {green, "Done statement 1, line 2\n"},
                                                          {green, "Script execution completed (total statements: 2"},
                                                          {brightGreen, "Done.\n"}}) {
        EXPECT_NE(result.output.find("] " + colour + message), std::string::npos) << message;
    }
    // Each coloured line switches back to the normal colour after its end.
    EXPECT_TRUE(result.output.ends_with("Done.\n\x1b[0m")) << result.output;
}

}  // namespace

namespace {

// A user made for one test on a server of its own (never in the security
// database of a server the machine runs), with a password made for the run,
// dropped afterwards.
class ServerUser {
public:
    // Creates the user through isql on the given database and commits. The password is "Pw"
    // followed by a number from std::random_device, so it differs between runs.
    ServerUser(const TestDatabase& db, std::string name)
        : db_(db), name_(std::move(name)), password_("Pw" + std::to_string(std::random_device{}())) {
        db_.Isql("CREATE USER " + name_ + " PASSWORD '" + password_ + "';\nCOMMIT;");
    }
    // Drops the user when the object leaves scope, also when a failed ASSERT returns early from
    // the test.
    ~ServerUser() { db_.Isql("DROP USER " + name_ + ";\nCOMMIT;"); }
    // Copying is deleted so the user is dropped exactly once.
    ServerUser(const ServerUser&) = delete;
    ServerUser& operator=(const ServerUser&) = delete;
    const std::string& name() const { return name_; }
    const std::string& Password() const { return password_; }

private:
    // Held by reference, so the database must outlive this object; declaring the object after the
    // database gives that order.
    const TestDatabase& db_;
    std::string name_;
    std::string password_;
};

// -U and -C reach the connection: the server reports the attachment's user
// and character set back. Rows without -U log in as the program's default
// user, so they need the tests' account to be that user.
TEST(SetUpReport, UserAndCharsetReachTheConnection) {
    const std::string defaultUser = "SYSDBA";  // what the program logs in as without -U
    PrivateServer server;
    TestDatabase db(server, MadeBy::Isql);
    // The process id in the name keeps two concurrent test runs from creating the same user.
    const ServerUser user(db, "VESK_USER_" + std::to_string(::getpid()));
    std::string lowerName = user.name();
    // A lower-case spelling of the name. The row using it still expects the name as created.
    std::transform(lowerName.begin(), lowerName.end(), lowerName.begin(), ::tolower);
    auto script = db.Dir().WriteFile("who.sql",
                                     "SELECT CURRENT_USER AS U, MON$CHARACTER_SET_ID AS CS FROM MON$ATTACHMENTS "
                                     "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION;\n");
    // Each row is the traced line expected for the single selected row. CS is the attachment's
    // character-set id, expected as 4 when -C is not given.
    const struct {
        const char* name;
        Lines options;
        std::string row;
    } cases[] = {
        {"defaults", {}, "U=" + defaultUser + " | CS=4"},
        {"-U and -P", {"-U" + user.name(), "-P" + user.Password()}, "U=" + user.name() + " | CS=4"},
        {"-U in lower case", {"-U" + lowerName, "-P" + user.Password()}, "U=" + user.name() + " | CS=4"},
        {"-C WIN1252", {"-CWIN1252"}, "U=" + defaultUser + " | CS=53"},
        {"-C ISO8859_1 in lower case", {"-Ciso8859_1"}, "U=" + defaultUser + " | CS=21"},
        {"-C NONE with -U", {"-CNONE", "-U" + user.name(), "-P" + user.Password()}, "U=" + user.name() + " | CS=0"},
    };
    std::string account = TestUser();
    // Upper-cased before the comparison with SYSDBA, so an account given in lower case still
    // counts as that user.
    std::transform(account.begin(), account.end(), account.begin(), ::toupper);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows expecting the default user are skipped unless the tests' account is that user,
        // since the run gives no -P for them.
        if (c.row.starts_with("U=" + defaultUser + " ") && account != defaultUser) continue;
        // The password of the tests' account comes from ISC_PASSWORD.
        Lines args = {script.string(), "-D" + db.ConnectString(), "-S", "-T"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // -D carries the full connect string here, so the run needs no working directory and is
        // made with default options.
        const ProgramResult result = RunVeskrun(args);
        EXPECT_EQ(result.exitStatus, 0);
        const Lines messages = ConsoleMessages(result.output);
        ASSERT_FALSE(messages.empty());
        // -S hides the set-up report and -T traces the row before its statement line, so the row
        // is the first console message.
        EXPECT_EQ(messages[0], ">> " + c.row);
    }
}

}  // namespace
