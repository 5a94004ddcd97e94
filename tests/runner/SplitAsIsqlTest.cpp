// Scripts whose splitting is easy to get wrong, each built once by Firebird's
// isql (isql-fb -i) and by veskrun, with SET TERM and without it: quoted names
// and q-strings that hold terminators, quotes, comment markers, braces and
// block words; block keywords written against other tokens; comment shapes.
// The databases must come out the same.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Credentials.h"
#include "support/ProgramRun.h"
#include "support/Shell.h"
#include "support/TestDatabase.h"

namespace {

// The kind decides whether scriptOf appends the terminator, and whether isql can build the script
// without SET TERM.
enum class ItemKind {
    Statement,  // ended by the terminator in force
    Routine,    // a body with ";" inside, ended by the terminator in force
    // A Between item gets no terminator, so it only checks that the text is skipped between
    // statements.
    Between,    // a comment between statements, no terminator after it
};

struct Item {
    ItemKind kind;
    std::string sql;  // "@" stands for the terminator in force (in comments only: data stays the same)
};

Item Sql(std::string sql) { return {ItemKind::Statement, std::move(sql)}; }
Item Routine(std::string sql) { return {ItemKind::Routine, std::move(sql)}; }
Item Between(std::string sql) { return {ItemKind::Between, std::move(sql)}; }

struct SplitCase {
    std::string name;
    std::vector<Item> items;
};

// Every script starts with this, ended by ";" because SET TERM is added only after it.
constexpr const char* kSetUp = "CREATE TABLE T (K INTEGER, V INTEGER, S VARCHAR(40));\nCOMMIT;\n";

// The case as a script: under SET TERM ^ every statement ends with "^", or
// with ";" throughout.
std::string scriptOf(const SplitCase& c, bool setTerm) {
    const char term = setTerm ? '^' : ';';
    std::string text = kSetUp;
    if (setTerm) text += "SET TERM ^ ;\n";
    for (const Item& item : c.items) {
        std::string sql = item.sql;
        // Every "@" in the item is replaced, so names or data must not use it.
        std::replace(sql.begin(), sql.end(), '@', term);
        text += sql;
        if (item.kind != ItemKind::Between) text += term;
        text += '\n';
    }
    text += setTerm ? "COMMIT^\nSET TERM ; ^\n" : "COMMIT;\n";
    return text;
}

// Doubles each embedded quote and wraps the whole name in quotes, so A"B becomes "A""B".
std::string quotedName(const std::string& name) {
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// What a user could tell apart: the metadata as isql extracts it (routine
// sources included) and the rows of every table.
std::string contents(const TestDatabase& db) {
    // The metadata as isql extracts it, read as UTF8 like the builds, so routine sources are
    // compared as text.
    const std::string extract = RunShell("isql-fb -x -ch UTF8 " + ShellQuote(db.ConnectString()));
    std::string text;
    for (size_t at = 0; at < extract.size();) {
        size_t end = extract.find('\n', at);
        // The end position includes the newline; a last line without one runs to the end of the
        // output.
        end = end == std::string::npos ? extract.size() : end + 1;
        const std::string line = extract.substr(at, end - at);
        // Drops every line naming this database's path, since each build is a differently named
        // file and the extract would otherwise never match.
        if (line.find(db.Path()) == std::string::npos) text += line;
        at = end;
    }
    const auto tables = db.Rows(
        "SELECT TRIM(TRAILING FROM RDB$RELATION_NAME) FROM RDB$RELATIONS "
        "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL ORDER BY 1");
    for (const auto& table : tables) {
        std::vector<std::string> rows;
        // The name is quoted, so tables named like "Bob's" or "a;b" from the quoted-name cases can
        // be read.
        for (const auto& row : db.Rows("SELECT * FROM " + quotedName(table[0]))) {
            std::string line;
            for (const std::string& value : row) line += value + " | ";
            rows.push_back(line);
        }
        // Sorted because SELECT * gives no row order, and two equal databases could list rows
        // differently.
        std::sort(rows.begin(), rows.end());
        text += "-- rows of " + table[0] + "\n";
        for (const std::string& row : rows) text += row + "\n";
    }
    return text;
}

// With -bail, isql stops at the first error and returns a nonzero status. The ASSERT here returns
// only from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
void isqlBuild(const TestDatabase& db, const std::string& script) {
    const auto file = db.Dir().WriteFile("isql.sql", script);
    int status = -1;
    const std::string out = RunShell(
        "isql-fb -q -bail -ch UTF8 -i " + ShellQuote(file.string()) + " " + ShellQuote(db.ConnectString()), &status);
    ASSERT_EQ(status, 0) << script << "\n" << out;
}

// Embedded with a relative database name (veskrun sends an absolute path to
// the server on this machine), on the server with its connect string.
void veskrunBuild(const TestDatabase& db, const std::string& script) {
    const auto file = db.Dir().WriteFile("veskrun.sql", script);
    ProgramRunOptions options;
    options.workDir = db.Dir().Path();
    const std::string dbArg =
        db.Kind() == DbKind::Server ? db.ConnectString() : std::filesystem::path(db.Path()).filename().string();
    // -E is passed as in the other runs; a nonzero status fails with the script and both output
    // streams attached.
    const ProgramResult run = RunVeskrun({file.string(), "-D" + dbArg, "-U" + TestUser(), "-E"}, options);
    ASSERT_EQ(run.exitStatus, 0) << script << "\n" << run.output << run.errorOutput;
}

// isql builds the SET TERM form, and the plain one where it can (a routine
// needs SET TERM in isql); veskrun builds both. Every database must match.
void expectSameAsIsql(DbKind kind, const SplitCase& c) {
    SCOPED_TRACE(c.name);
    // A routine needs SET TERM in isql, so such cases get no plain isql reference.
    const bool hasRoutine =
        std::any_of(c.items.begin(), c.items.end(), [](const Item& item) { return item.kind == ItemKind::Routine; });
    // The isql build with SET TERM is the reference that every other build must match.
    TestDatabase reference(kind, MadeBy::Layer, "isql.fdb");
    ASSERT_NO_FATAL_FAILURE(isqlBuild(reference, scriptOf(c, true)));
    const std::string expected = contents(reference);
    if (!hasRoutine) {
        TestDatabase plain(kind, MadeBy::Layer, "isql-plain.fdb");
        ASSERT_NO_FATAL_FAILURE(isqlBuild(plain, scriptOf(c, false)));
        EXPECT_EQ(contents(plain), expected) << "isql without SET TERM";
    }
    // Each form gets a fresh database, so the SET TERM run cannot leave objects behind for the
    // plain run.
    for (const bool setTerm : {true, false}) {
        SCOPED_TRACE(setTerm ? "veskrun with SET TERM" : "veskrun without SET TERM");
        TestDatabase built(kind, MadeBy::Layer, "veskrun.fdb");
        ASSERT_NO_FATAL_FAILURE(veskrunBuild(built, scriptOf(c, setTerm)));
        EXPECT_EQ(contents(built), expected);
    }
}

// A quoted name used as a table, a column, a table alias, a column alias and a
// variable, in DML and in routine bodies and headers.
SplitCase quotedNameCase(const std::string& name) {
    // Worked values: the first insert gives 1 with K=1, and the copy gives 1+10=11 with K=2, which
    // the update raises to 111. P(1000) inserts 1+5+1000=1006 with K=3, and the block adds 7,
    // leaving 1013.
    const std::string n = quotedName(name);
    return {"quoted name " + n,
            {Sql("CREATE TABLE " + n + " (" + n + " INTEGER, K INTEGER)"), Sql("COMMIT"),
             Sql("INSERT INTO " + n + " (" + n + ", K) VALUES (1, 1)"),
             Sql("INSERT INTO " + n + " (" + n + ", K) SELECT " + n + "." + n + " + 10 AS " + n + ", 2 FROM " + n +
                 " " + n + " WHERE " + n + ".K = 1"),
             Sql("UPDATE " + n + " SET " + n + " = " + n + " + 100 WHERE K = 2"),
             Sql("SELECT " + n + "." + n + " AS " + n + " FROM " + n + " " + n + " ORDER BY " + n + ".K"),
             Routine("CREATE PROCEDURE P (A INTEGER) AS DECLARE VARIABLE " + n + " INTEGER = 5; BEGIN INSERT INTO " +
                     n + " (" + n + ", K) SELECT " + n + "." + n + " + :" + n + " + :A AS " + n + ", 3 FROM " + n +
                     " " + n + " WHERE " + n + ".K = 1; END"),
             Sql("COMMIT"), Sql("EXECUTE PROCEDURE P (1000)"),
             Routine("EXECUTE BLOCK AS DECLARE VARIABLE " + n + " INTEGER = 7; BEGIN UPDATE " + n + " SET " + n +
                     " = " + n + " + :" + n + " WHERE K = 3; END")}};
}

std::vector<SplitCase> quotedNameCases() {
    std::vector<SplitCase> cases;
    // Each name holds something a splitter could misread: block words (CASE, END, BEGIN),
    // terminators, quotes, comment markers, braces, a colon or a q-string opener.
    for (const char* name : {"Test Case-Id", "Units/Case Pack", "A=CASE B", "Plan Begin-Date", "Year End-Total",
                             "X END=Y", "Week End Sales", "Use Case Notes", "Case End", "a;b", "a^b", "Bob's", "x--y",
                             "/* no */", "*/", "{x}", "A\"B", "a:b", "it q'[s"}) {
        cases.push_back(quotedNameCase(name));
    }
    // q-strings whose delimiters are [], !!, (), <>, {} and x. Their contents hold terminators,
    // quotes, comment markers and block words that must stay data.
    cases.push_back(
        {"q-strings",
         {Sql("INSERT INTO T (K, S) VALUES (1, q'[it's; -- /* {x} \"]')"),
          Sql("INSERT INTO T (K, S) VALUES (2, Q'!a;b^ end!')"), Sql("INSERT INTO T (K, S) VALUES (3, q'(:X */)')"),
          Sql("INSERT INTO T (K, S) VALUES (4, q'<a>b>' || q'{}' || q'xyx')"),
          Routine("EXECUTE BLOCK AS DECLARE S VARCHAR(40) = q'{begin; 'case'}'; BEGIN INSERT INTO T "
                  "(K, S) VALUES (5, :S); END")}});
    return cases;
}

// Block keywords written directly against quotes, strings, colons, parentheses, operators and
// comments, with no space to separate the tokens.
const std::vector<SplitCase> kKeywordCases = {
    {"END before a quoted alias",
     {Sql("INSERT INTO T (K, V) SELECT 1, CASE WHEN 1=1 THEN 1 END\"X\" FROM RDB$DATABASE")}},
    {"END after a quoted name, before the terminator",
     {Sql("INSERT INTO T (K, V) VALUES (2, 2)"), Sql("UPDATE T SET V = CASE WHEN K = 1 THEN 70 ELSE \"V\"END")}},
    {"CASE before a quoted name",
     {Sql("INSERT INTO T (K, S) SELECT 3, CASE\"ID\" WHEN 1 THEN 'one' END FROM (SELECT 1 AS \"ID\" FROM "
          "RDB$DATABASE)")}},
    {"CASE before a string", {Sql("INSERT INTO T (K, S) SELECT 4, CASE'a' WHEN 'a' THEN 'lit' END FROM RDB$DATABASE")}},
    {"CASE before a colon",
     {Routine("EXECUTE BLOCK AS DECLARE X INTEGER = 1; BEGIN INSERT INTO T (K, V) VALUES (5, CASE:X WHEN 1 THEN 10 "
              "END); END")}},
    {"AS after a parenthesis",
     {Routine("CREATE PROCEDURE P (A INTEGER)AS\nDECLARE X INTEGER = 1;\nBEGIN INSERT INTO T (K, V) VALUES (6, :X + "
              ":A); END"),
      Sql("COMMIT"), Sql("EXECUTE PROCEDURE P (4)")}},
    {"AS after a quoted name",
     {Routine("CREATE PROCEDURE \"P\"AS DECLARE X INTEGER = 2; BEGIN INSERT INTO T (K, V) VALUES (7, :X); END"),
      Sql("COMMIT"), Sql("EXECUTE PROCEDURE \"P\"")}},
    {"AS after RETURNS (...)",
     {Routine("EXECUTE BLOCK RETURNS (R INTEGER)AS DECLARE X INTEGER = 3; BEGIN INSERT INTO T (K, V) VALUES (8, "
              ":X); R = X; SUSPEND; END")}},
    {"keywords against operators",
     {Sql("INSERT INTO T (K, V) SELECT 9, 1+CASE WHEN 1=1 THEN 1 END*2-CASE WHEN 1=0 THEN 1 ELSE 0 END/1 FROM "
          "RDB$DATABASE WHERE CASE WHEN 1=1 THEN 1 END=1 AND CASE WHEN 1=1 THEN 1 END<>2 AND 2>CASE WHEN 1=1 THEN 1 "
          "END")}},
    {"keywords against comments",
     {Routine("EXECUTE BLOCK AS--header\nDECLARE X INTEGER = 1;\nBEGIN--body\nX = CASE/*c*/WHEN 1 = 1 THEN 10 "
              "END/*c*/;\nIF (X = 10) THEN BEGIN/*inner*/INSERT INTO T (K, V) VALUES (10, :X); END--done\nEND"),
      Routine("CREATE PROCEDURE Q AS/*h*/DECLARE X INTEGER = 11;/*b*/BEGIN INSERT INTO T (K, V) VALUES (11, "
              ":X);/*e*/END"),
      Sql("COMMIT"), Sql("EXECUTE PROCEDURE Q")}},
    {"keywords against strings, parentheses, commas and bars",
     {Sql("INSERT INTO T (K, S) SELECT 12, 'a'||CASE WHEN 1=1 THEN 'b' ELSE 'c'END||(CASE WHEN 1=1 THEN 'd' "
          "END)||COALESCE(NULL,CASE WHEN 1=1 THEN 'e' END,'f') FROM RDB$DATABASE")}},
    {"lower case over CR LF lines",
     {Routine("execute block as\r\ndeclare x integer = 1;\r\nbegin\r\n  insert into t (k, v) values (13, case when "
              ":x = 1 then 13 end);\r\nend")}},
    {"words that hold block keywords",
     {Sql("CREATE TABLE W (BEGIN_AT INTEGER, END$ INTEGER, CASE1 INTEGER, ASX INTEGER, \"END\" INTEGER)"),
      Sql("COMMIT"), Sql("INSERT INTO W VALUES (1, 2, 3, 4, 5)"),
      Sql("UPDATE W SET END$ = BEGIN_AT+CASE1, ASX = \"END\"*2"),
      Routine("EXECUTE BLOCK AS DECLARE CASE_NO INTEGER = 6; DECLARE END_AT INTEGER = 7; BEGIN UPDATE W SET "
              "\"END\" = :CASE_NO + :END_AT; END")}},
};

const std::vector<SplitCase> kCommentCases = {
    {"/*/ ... /*/ between statements",
     {Sql("INSERT INTO T (K, V) VALUES (1, 1)"), Between("/*/ DELETE FROM T@ /*/"),
      Sql("INSERT INTO T (K, V) VALUES (2, 2)")}},
    {"/*/ ... /*/ in a statement",
     {Sql("INSERT INTO T (K, V) VALUES (3, 3 /*/ + 100@ :X /*/)"),
      Sql("/*/ DELETE FROM T@ /*/ INSERT INTO T (K, V) VALUES (4, 4)")}},
    {"/**/", {Between("/**/"), Sql("INSERT INTO T (K, V) VALUES (5, 5/**/)")}},
    {"/***/", {Sql("INSERT INTO T (K, V) VALUES (6/***/, 6)"), Between("/***/")}},
    {"/* a **/", {Sql("INSERT INTO T (K, V) VALUES (7, 7 /* a **/)"), Between("/* b@ **/")}},
    {"*/* closes and leaves a *", {Sql("INSERT INTO T (K, V) SELECT 8, 3 /* three */*2 FROM RDB$DATABASE")}},
    {"/*/*/", {Sql("INSERT INTO T (K, V) VALUES (9, 9 /*/*/)"), Between("/*/*/")}},
    {"comment shapes in a routine body",
     {Routine("EXECUTE BLOCK AS BEGIN INSERT INTO T (K, V) VALUES (10, 10); /*/ DELETE FROM T; /*/ INSERT INTO T "
              "(K, V) VALUES (11, 3 /* c */*2/**/); END")}},
};

class SplitAsIsql : public ::testing::TestWithParam<DbKind> {};

// Each test runs its cases in order for the given kind; the SCOPED_TRACE in expectSameAsIsql names
// the failing case.
TEST_P(SplitAsIsql, QuotedNamesAndQStrings) {
    for (const SplitCase& c : quotedNameCases()) expectSameAsIsql(GetParam(), c);
}

TEST_P(SplitAsIsql, KeywordNeighbours) {
    for (const SplitCase& c : kKeywordCases) expectSameAsIsql(GetParam(), c);
}

TEST_P(SplitAsIsql, CommentShapes) {
    for (const SplitCase& c : kCommentCases) expectSameAsIsql(GetParam(), c);
}

// The suite runs once embedded and once through the server, each kind named by DbKindName.
INSTANTIATE_TEST_SUITE_P(Firebird, SplitAsIsql, ::testing::Values(DbKind::Embedded, DbKind::Server),
                         [](const auto& info) { return std::string(DbKindName(info.param)); });

}  // namespace
