// Schemas moved the way Firebird users move them: Firebird's isql extracts a
// database (isql-fb -x), veskrun runs the extract into an empty database, and
// a second extract must read the same as the first. The schema scripts are
// also run by veskrun as written and must build what isql builds from them.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "support/Credentials.h"
#include "support/ProgramRun.h"
#include "support/TestDatabase.h"

namespace {

// isql and veskrun log in with ISC_USER and ISC_PASSWORD from their environment.
ProgramRunOptions withLogin() {
    ProgramRunOptions options;
    options.env = {{"ISC_USER", TestUser()}, {"ISC_PASSWORD", TestPassword()}};
    return options;
}

// Firebird's isql with these arguments (found on PATH by the shell, the arguments passed as they are).
ProgramResult runIsql(const std::vector<std::string>& args) {
    std::vector<std::string> shellArgs{"-c", "exec isql-fb \"$@\"", "isql-fb"};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return RunProgram("/bin/sh", shellArgs, withLogin());
}

struct SchemaCase {
    const char* file;  // in tests/runner/scripts
    // isql cannot run a script whose routines are written without SET TERM: veskrun builds those.
    bool isqlRuns;
    // Texts the first extract must hold, so a build that lost objects cannot pass.
    std::vector<std::string> landmarks;
};

const SchemaCase kSchemas[] = {
    {"warehouse_isql.sql",
     true,
     {"CREATE COLLATION CITY_CI_AI", "ACCENT INSENSITIVE", "CREATE OR ALTER PROCEDURE BOOK_MOVEMENT",
      "CREATE OR ALTER FUNCTION PRICE_BAND", "ACTIVE ON CONNECT", "ACTIVE BEFORE DROP TABLE",
      "CREATE VIEW V_STOCK_STATUS", "COMPUTED BY (ON_HAND - RESERVED)", "CHECK (RESERVED <= ON_HAND)", "München",
      "GRANT EXECUTE ON PROCEDURE BOOK_MOVEMENT TO ROLE CLERK WITH GRANT OPTION", "COMMENT ON DATABASE"}},
    {"library_lower.sql",
     true,
     {"CREATE COLLATION TITLE_CI", "CREATE PACKAGE LOANS", "CREATE PACKAGE BODY LOANS", "function is_available",
      "ALTER PROCEDURE CLOSE_MEMBER", "exception e_has_loans using (:member_id, :open_count)",
      "ACTIVE ON TRANSACTION COMMIT", "PHONE VARCHAR(30)", "CREATE INDEX IDX_LOAN_OPEN", "\"Shelf mark\"",
      "GRANT EXECUTE ON PACKAGE LOANS TO ROLE LIBRARIAN", "begin--keep addresses comparable", "new.email=case",
      "else 0 end=1)", "20)*case"}},
    {"payroll_noterm.sql",
     false,
     {"CREATE COLLATION DEPT_CI", "ALTER PROCEDURE MONTHLY_GROSS", "ALTER PROCEDURE RUN_PAYROLL",
      "declare function years_between", "declare function years_since", "CREATE PACKAGE BODY PAYROLL_UTIL",
      "ALTER FUNCTION TAX_FOR", "ACTIVE BEFORE UPDATE POSITION 5", "ACTIVE ON CONNECT", "COST_CENTRE VARCHAR(8)",
      "GRANT EXECUTE ON FUNCTION TAX_FOR TO PACKAGE PAYROLL_UTIL"}},
};

std::string scriptPath(const SchemaCase& schema) {
    return std::string(VESKRUN_SOURCE_DIR) + "/tests/runner/scripts/" + schema.file;
}

// The database's metadata as isql -x writes it, its own file name left out.
std::string extract(const TestDatabase& db) {
    ProgramResult run = runIsql({"-x", "-ch", "UTF8", db.ConnectString()});
    EXPECT_EQ(run.exitStatus, 0) << run.errorOutput;
    EXPECT_EQ(run.errorOutput, "");
    return std::regex_replace(run.output, std::regex("CREATE DATABASE '[^']*'"), "CREATE DATABASE '<database>'");
}

// The extract less its SET SQL DIALECT and CREATE DATABASE lines (the extract
// has the latter commented out): the database is given with -D. The rest,
// SET TERM and SET AUTODDL included, runs as isql wrote it.
std::string withoutIsqlCommands(const std::string& extractText) {
    std::string kept;
    std::string_view rest = extractText;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end == std::string_view::npos ? rest.size() : end + 1);
        rest.remove_prefix(line.size());
        if (line.starts_with("SET SQL DIALECT ") || line.starts_with("CREATE DATABASE ")) continue;
        kept += line;
    }
    return kept;
}

// Runs a script through isql, stopping at its first error.
void isqlBuild(const TestDatabase& db, const std::string& script) {
    ProgramResult run = runIsql({"-q", "-bail", "-ch", "UTF8", "-i", script, db.ConnectString()});
    ASSERT_EQ(run.exitStatus, 0) << script << "\n" << run.output << run.errorOutput;
}

// Runs a script through veskrun: embedded with a relative database name, on
// the server with the absolute path (which veskrun sends to 127.0.0.1).
void veskrunBuild(const TestDatabase& db, const std::string& script) {
    ProgramRunOptions options = withLogin();
    options.workDir = db.Dir().Path();
    const std::string dbArg =
        db.Kind() == DbKind::Server ? db.Path() : std::filesystem::path(db.Path()).filename().string();
    ProgramResult run = RunVeskrun({script, "-D" + dbArg, "-U" + TestUser(), "-E"}, options);
    ASSERT_EQ(run.exitStatus, 0) << script << "\n" << run.output << run.errorOutput;
}

// Parameters: a schema (its index in kSchemas) and the side veskrun works on.
using SchemaSide = std::tuple<std::size_t, DbKind>;

class SchemaTest : public ::testing::TestWithParam<SchemaSide> {
protected:
    const SchemaCase& schema() const { return kSchemas[std::get<0>(GetParam())]; }
    DbKind side() const { return std::get<1>(GetParam()); }
};

class ExtractRoundTrip : public SchemaTest {};
class ScriptAsWritten : public SchemaTest {};

TEST_P(ExtractRoundTrip, ExtractRunByVeskrunExtractsTheSame) {
    TestDatabase source(side(), MadeBy::Isql, "source.fdb");
    if (schema().isqlRuns) {
        ASSERT_NO_FATAL_FAILURE(isqlBuild(source, scriptPath(schema())));
    } else {
        ASSERT_NO_FATAL_FAILURE(veskrunBuild(source, scriptPath(schema())));
    }
    const std::string first = extract(source);
    for (const std::string& landmark : schema().landmarks)
        EXPECT_NE(first.find(landmark), std::string::npos) << "the extract lacks " << landmark << ":\n" << first;

    // isql itself rebuilds the same schema from the extract: the comparison is fair.
    TestDatabase byIsql(side(), MadeBy::Isql, "isql.fdb");
    ASSERT_NO_FATAL_FAILURE(isqlBuild(byIsql, byIsql.Dir().WriteFile("extract.sql", first).string()));
    EXPECT_EQ(extract(byIsql), first);

    TestDatabase byVeskrun(side(), MadeBy::Isql, "veskrun.fdb");
    const auto script = byVeskrun.Dir().WriteFile("extract.sql", withoutIsqlCommands(first));
    ASSERT_NO_FATAL_FAILURE(veskrunBuild(byVeskrun, script.string()));
    EXPECT_EQ(extract(byVeskrun), first);
}

TEST_P(ScriptAsWritten, VeskrunBuildsWhatIsqlBuilds) {
    TestDatabase byIsql(side(), MadeBy::Isql, "isql.fdb");
    ASSERT_NO_FATAL_FAILURE(isqlBuild(byIsql, scriptPath(schema())));
    TestDatabase byVeskrun(side(), MadeBy::Isql, "veskrun.fdb");
    ASSERT_NO_FATAL_FAILURE(veskrunBuild(byVeskrun, scriptPath(schema())));
    EXPECT_EQ(extract(byVeskrun), extract(byIsql));
}

std::vector<std::size_t> schemaIndexes(bool onlyIsqlRuns) {
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < std::size(kSchemas); ++i)
        if (!onlyIsqlRuns || kSchemas[i].isqlRuns) indexes.push_back(i);
    return indexes;
}

std::string caseName(const ::testing::TestParamInfo<SchemaSide>& info) {
    std::string name = kSchemas[std::get<0>(info.param)].file;
    name = name.substr(0, name.find('.'));
    return name + (std::get<1>(info.param) == DbKind::Server ? "_Server" : "_Embedded");
}

const auto kBothSides = ::testing::Values(DbKind::Embedded, DbKind::Server);

INSTANTIATE_TEST_SUITE_P(Schemas, ExtractRoundTrip,
                         ::testing::Combine(::testing::ValuesIn(schemaIndexes(false)), kBothSides), caseName);
INSTANTIATE_TEST_SUITE_P(Schemas, ScriptAsWritten,
                         ::testing::Combine(::testing::ValuesIn(schemaIndexes(true)), kBothSides), caseName);

}  // namespace
