// A script of the kind Firebird users write, run by Firebird's isql into one
// database and by veskrun into another: both must end up the same.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/Credentials.h"
#include "support/ProgramRun.h"
#include "support/Shell.h"
#include "support/TestDatabase.h"

namespace {

// The schema file, then a few hundred generated statements of data.
std::string shopScript() {
    std::string script = ReadFileBytes(std::string(VESKRUN_SOURCE_DIR) + "/tests/runner/scripts/shop_schema.sql");
    // Commits the schema's DDL before the first INSERT uses its tables.
    script += "\nCOMMIT;\n";
    // The loop runs c from 1 to 60. Each name puts a doubled quote and a semicolon inside the
    // string literal. For c = 7 the name is Kunde '7'; Müller, the e-mail is NULL because 7 % 7 ==
    // 0, the day is 1 + 7 % 28 = 8, and VIP is 0, since std::to_string of the bool comparison
    // prints 0 or 1.
    for (int c = 1; c <= 60; ++c) {
        script += "INSERT INTO CUSTOMER (ID, NAME, EMAIL, CREATED, VIP) VALUES (" + std::to_string(c) + ", 'Kunde ''" +
                  std::to_string(c) + "''; Müller', " +
                  (c % 7 == 0 ? "NULL" : "'c" + std::to_string(c) + "@example.org'") + ", DATE '2024-02-" +
                  std::to_string(1 + c % 28) + "', " + std::to_string(c % 5 == 0) + ");\n";
    }
    // Each order is inserted with ID 0, customer 1 + o % 60 and a status letter picked from "NPS"
    // by o % 3, so o = 1 gives customer 2 and 'P'. Two line inserts per order name order 1000 + o
    // and copy the product's price through INSERT ... SELECT, 240 such inserts in all.
    for (int o = 1; o <= 120; ++o) {
        script += "INSERT INTO ORDERS (ID, CUSTOMER_ID, STATUS) VALUES (0, " + std::to_string(1 + o % 60) + ", '" +
                  "NPS"[o % 3] + "');\n";
        for (int l = 1; l <= 2; ++l) {
            // The product 1 + (o + l) % 5 stays within 1..5 and the quantity 1 + (o * l) % 9
            // within 1..9; o = 4, l = 2 gives product 2 and quantity 9.
            int product = 1 + (o + l) % 5;
            script += "INSERT INTO ORDER_LINE (ORDER_ID, LINE_NO, PRODUCT_ID, QTY, PRICE) SELECT " +
                      std::to_string(1000 + o) + ", " + std::to_string(l) + ", ID, " + std::to_string(1 + (o * l) % 9) +
                      ", PRICE FROM PRODUCT WHERE ID = " + std::to_string(product) + ";\n";
        }
    }
    // The tail mixes a lower-case statement, a procedure call, a delete and an update through a
    // subquery. The ALTER TABLE is committed before the UPDATE that uses the new column. The
    // SELECT's result is only printed, and a final COMMIT leaves the state that both runs are
    // compared on.
    script +=
        "update product set stock = stock - 1 where id = 4;\n"
        "EXECUTE PROCEDURE RESTOCK(3, 7);\n"
        "DELETE FROM ORDERS WHERE ID = 1005;\n"
        "UPDATE CUSTOMER SET VIP = 1 WHERE ID IN (SELECT CUSTOMER_ID FROM ORDERS WHERE TOTAL > 300);\n"
        "COMMIT;\n"
        "ALTER TABLE PRODUCT ADD DISCONTINUED D_FLAG;\n"
        "COMMIT;\n"
        "UPDATE PRODUCT SET DISCONTINUED = 1 WHERE STOCK < 5;\n"
        "SELECT COUNT(*) AS N, CAST(SUM(TOTAL) AS NUMERIC(18,2)) AS AMOUNT FROM ORDERS;\n"
        "COMMIT;\n";
    return script;
}

// Everything a user could tell apart: metadata, every table's rows, the view,
// the procedure's results and the generators.
std::string describe(const TestDatabase& db) {
    // isql -x extracts the metadata as DDL text. Lines naming the database file are then removed,
    // because each side's file has its own path.
    std::string metadata = RunShell("isql-fb -x -ch UTF8 " + ShellQuote(db.ConnectString()));
    // The database's own name differs; nothing else may.
    metadata = std::regex_replace(metadata, std::regex(".*" + db.Path() + ".*\n"), "");
    // Every query has a fixed ORDER BY, and the procedure is read with two arguments, so equal
    // databases print identical text.
    std::string data = db.Isql(
        "SELECT * FROM CUSTOMER ORDER BY ID;\n"
        "SELECT * FROM PRODUCT ORDER BY ID;\n"
        "SELECT * FROM ORDERS ORDER BY ID;\n"
        "SELECT * FROM ORDER_LINE ORDER BY ORDER_ID, LINE_NO;\n"
        "SELECT * FROM AUDIT_LOG ORDER BY ID;\n"
        "SELECT * FROM V_ORDER_SUMMARY ORDER BY ORDER_ID;\n"
        "SELECT * FROM CUSTOMER_TOTALS(0);\n"
        "SELECT * FROM CUSTOMER_TOTALS(500);\n"
        "SELECT GEN_ID(GEN_ORDERS, 0) AS G1, GEN_ID(SEQ_AUDIT, 0) AS G2 FROM RDB$DATABASE;\n");
    return metadata + "\n-- data --\n" + data;
}

// Both engine kinds run in one test. Each iteration makes two fresh databases, runs the script
// into each, and compares their full descriptions.
TEST(IsqlComparison, ShopScriptLeavesTheSameDatabase) {
    for (DbKind side : {DbKind::Embedded, DbKind::Server}) {
        SCOPED_TRACE(side == DbKind::Server ? "server" : "embedded");
        TestDatabase byIsql(side, MadeBy::Isql, "isql.fdb");
        TestDatabase byVeskrun(side, MadeBy::Isql, "veskrun.fdb");
        // One script file, written in the isql side's directory, is given to both programs by its
        // full path.
        auto script = byIsql.Dir().WriteFile("shop.sql", shopScript());

        int status = -1;
        // -bail stops isql at the first failing statement, so status 0 means the whole script went
        // through.
        std::string isqlOut = RunShell(
            "isql-fb -q -bail -ch UTF8 -i " + ShellQuote(script.string()) + " " + ShellQuote(byIsql.ConnectString()),
            &status);
        ASSERT_EQ(status, 0) << isqlOut;

        // Embedded: a relative path; server: an absolute one, which veskrun sends to 127.0.0.1.
        ProgramRunOptions options;
        options.workDir = byVeskrun.Dir().Path();
        // The embedded path is relative and resolves against workDir, byVeskrun's directory, set
        // just above.
        const std::string dbArg = side == DbKind::Server ? byVeskrun.Path() : "veskrun.fdb";
        ProgramResult run = RunVeskrun({script.string(), "-D" + dbArg, "-U" + TestUser(), "-E"}, options);
        ASSERT_EQ(run.exitStatus, 0) << run.output;

        const std::string expected = describe(byIsql);
        // Keeps the comparison from passing on empty output: the description must contain the
        // procedure, and the isql side must have order lines.
        EXPECT_NE(expected.find("CUSTOMER_TOTALS"), std::string::npos);
        EXPECT_NE(byIsql.Values("SELECT COUNT(*) FROM ORDER_LINE"), "0\n");
        EXPECT_EQ(describe(byVeskrun), expected);
        // 240 order-line inserts are generated, and 238 rows are expected once the whole script
        // has run.
        EXPECT_EQ(
            byVeskrun.Values("SELECT COUNT(*) FROM CUSTOMER") + byVeskrun.Values("SELECT COUNT(*) FROM ORDER_LINE"),
            "60\n238\n");
    }
}

}  // namespace
