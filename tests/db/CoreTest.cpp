/*
 * Runs one round trip on a new database of each engine kind: a table is created, literal values
 * are read back as strings, rows are inserted through named parameters and committed with a COMMIT
 * statement, and finally the database is dropped.
 */
#include <gtest/gtest.h>

#include "common/Exceptions.h"
#include "db/ZConnection.h"
#include "db/ZQuery.h"
#include "support/TestDatabase.h"

TEST(Core, WritesReadsCommitsAndDropsOnBothEngines) {
    for (DbKind kind : {DbKind::Embedded, DbKind::Server}) {
        TestDatabase db(kind);
        db.Exec("create table t (id integer, name varchar(10), c char(3), n numeric(15,2))");
        db.Exec("insert into t values (1, 'aé', 'x', -0.5)");
        auto rows = db.Rows("select id, name, c, n, id as \"ID\" from t");
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], "1");
        EXPECT_EQ(rows[0][1], "aé");
        // char(3) pads x to three characters, and numeric(15,2) always shows two decimals.
        EXPECT_EQ(rows[0][2], "x  ");
        EXPECT_EQ(rows[0][3], "-0.50");
        auto c = db.Connect();
        c->StartTransaction();
        TZQuery q;
        q.SetConnection(c.get());
        q.SetSQL("insert into t (id, name) values (:id, :Name)");
        ASSERT_EQ(q.ParamCount(), 2);
        // Parameter names match regardless of case, so :id is found as "ID", and :Name is set by
        // index.
        q.ParamByName("ID").SetAsInteger(7);
        q.Params(1).SetAsString("zz");
        q.ExecSQL();
        q.SetSQL("COMMIT;");
        q.ExecSQL();
        EXPECT_FALSE(c->InTransaction());
        c->ExecuteDirect("DROP DATABASE");
        EXPECT_FALSE(c->Connected());
    }
}
