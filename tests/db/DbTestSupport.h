#pragma once
// What the database tests share: one database per engine kind for the whole
// program (tables are named per test), and a connection with a transaction.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/ZConnection.h"
#include "db/ZQuery.h"
#include "support/TestDatabase.h"

inline TestDatabase& SharedDatabase(DbKind kind) {
    static TestDatabase embedded(DbKind::Embedded);
    if (kind == DbKind::Embedded) return embedded;
    static TestDatabase server(DbKind::Server);
    return server;
}

// A test run once on the embedded engine and once on the server.
class OnBothEngines : public ::testing::TestWithParam<DbKind> {
protected:
    TestDatabase& Db() const { return SharedDatabase(GetParam()); }
    // An open connection with a transaction and a query bound to it.
    void Open(const std::string& charset = "UTF8") {
        connection = Db().Connect(charset);
        connection->StartTransaction();
        query.SetConnection(connection.get());
    }
    std::unique_ptr<TZConnection> connection;
    TZQuery query;
};

#define ON_BOTH_ENGINES(Suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(, Suite, ::testing::Values(DbKind::Embedded, DbKind::Server), \
                             [](const ::testing::TestParamInfo<DbKind>& info) { return DbKindName(info.param); })

// The first field of every row, NULL as "NULL".
inline std::vector<std::string> Column(TZQuery& query, const std::string& select) {
    query.SetSQL(select);
    query.Open();
    std::vector<std::string> values;
    for (; !query.Eof(); query.Next()) values.push_back(query.Fields(0).IsNull() ? "NULL" : query.Fields(0).AsString());
    query.Close();
    return values;
}
