// The statements of the real schema script are accepted by Firebird as split.

#include <gtest/gtest.h>

#include "ParseCase.h"
#include "RealScript.h"
#include "common/TextCase.h"
#include "support/TestDatabase.h"

namespace {

TEST(ParseRealScriptDatabaseTest, EmbeddedEngineAcceptsEveryStatement) {
    TIBScriptEngine engine;
    const ParseOutcome parsed = ParseText(engine, RealScript());
    ASSERT_EQ(parsed.error, "");
    ASSERT_EQ(parsed.statements.size(), kRealStatements.size());

    TestDatabase db(DbKind::Embedded);
    for (const auto& statement : parsed.statements) {
        SCOPED_TRACE(statement.sql);
        // Each statement commits on its own, so later ones see what earlier ones defined.
        try {
            if (StartsText(statement.sql, "SELECT")) {
                db.Rows(statement.sql);
            } else {
                db.Exec(statement.sql);
            }
        } catch (const Exception& e) {
            ADD_FAILURE() << e.ClassName() << ": " << e.Message();
        }
    }
    EXPECT_EQ(db.Rows("SELECT TRIM(LABEL) FROM CLASSIFY(500)"), (std::vector<std::vector<std::string>>{{"big"}}));
    EXPECT_EQ(db.Rows("SELECT COUNT(*) FROM ORDER_SUMMARY(0)"), (std::vector<std::vector<std::string>>{{"0"}}));
    EXPECT_EQ(db.Rows("SELECT COUNT(*) FROM CUSTOMER WHERE NAME STARTING WITH 'begin '"),
              (std::vector<std::vector<std::string>>{{"3"}}));
    EXPECT_EQ(db.Rows("SELECT TRIM(PK_ORDERS.GRADE(1000)) FROM RDB$DATABASE"),
              (std::vector<std::vector<std::string>>{{"gold"}}));
}

}  // namespace
