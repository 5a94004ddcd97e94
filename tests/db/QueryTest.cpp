// Queries and commands: results, statement kinds, transactions ended by the
// server, and dropping the database.
#include "DbTestSupport.h"

#include <filesystem>

#include "common/Exceptions.h"

namespace {

// Adds nothing to the shared fixture; each test opens the fixture's connection itself or takes a
// connection of its own.
class Query : public OnBothEngines {};

// Names are compared without case and a clash takes the lowest free number: A; "a" clashes, so
// a_1; "A_1" then clashes with a_1, so A_1_1; the second A finds A and A_1 taken, so A_2; the two
// count(*) become COUNT and COUNT_1.
TEST_P(Query, DuplicateFieldNamesGetTheLowestFreeNumber) {
    Open();
    query.SetSQL("select 1 as a, 2 as \"a\", 3 as a_1, 4 as a, count(*), count(*) from rdb$database");
    query.Open();
    std::vector<std::string> names;
    for (int i = 0; i < query.FieldCount(); ++i) names.push_back(query.Fields(i).FieldName());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "a_1", "A_1_1", "A_2", "COUNT", "COUNT_1"}));
}

// Open runs the update before it finds no result columns, so the row already holds 2 and the query
// is left inactive.
TEST_P(Query, OpenOnATextWithoutResultColumnsRunsItThenFails) {
    Open();
    connection->ExecuteDirect("recreate table QUERY_NORESULT (i integer)");
    connection->Commit();
    connection->StartTransaction();
    connection->ExecuteDirect("insert into QUERY_NORESULT values (1)");
    query.SetSQL("update QUERY_NORESULT set i = 2");
    try {
        query.Open();
        ADD_FAILURE();
    } catch (const EZDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Cannot retrieve Resultset data");
    }
    EXPECT_FALSE(query.Active());
    EXPECT_EQ(Column(query, "select i from QUERY_NORESULT"), (std::vector<std::string>{"2"}));
}

TEST_P(Query, WalksRowsAndClosesWhenTheTextChanges) {
    Open();
    query.SetSQL("select rdb$relation_id from rdb$relations where rdb$relation_id < 3 order by 1");
    query.Open();
    ASSERT_TRUE(query.Active());
    std::vector<std::string> seen;
    // Only three relation ids are below 3, so the walk sees exactly 0, 1 and 2.
    for (; !query.Eof(); query.Next()) seen.push_back(query.Fields(0).AsString());
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "2"}));
    query.Next();  // past the end: stays there
    EXPECT_TRUE(query.Eof());
    // Open on a query that is already active brings it back to its first row.
    query.Open();
    EXPECT_FALSE(query.Eof());
    // Changing the text closes the open query, so it is no longer active.
    query.SetSQL("select 1 from rdb$database where 1 = 0");
    EXPECT_FALSE(query.Active());
    query.Open();
    EXPECT_TRUE(query.Eof());
}

// Procedure outputs and a RETURNING clause each arrive as a single row; ExecSQL runs such
// statements, and a plain select, without reading what they give back.
TEST_P(Query, ProcedureOutputsAndReturningValuesAreOneRow) {
    Open();
    connection->ExecuteDirect(
        "create or alter procedure QUERY_PROC (a integer) returns (x integer, y varchar(5))"
        " as begin x = a + 1; y = 'yé'; end");
    connection->ExecuteDirect("recreate table QUERY_RET (i integer)");
    connection->Commit();
    connection->StartTransaction();
    query.SetSQL("execute procedure QUERY_PROC 5");
    EXPECT_TRUE(query.HasResultColumns());
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.Fields(0).FieldName(), "X");
    EXPECT_EQ(query.Fields(0).AsString(), "6");
    EXPECT_EQ(query.Fields(1).AsString(), "yé");
    query.Next();
    EXPECT_TRUE(query.Eof());
    query.Close();

    query.SetSQL("execute procedure QUERY_PROC :a");
    query.Params(0).SetAsInteger(1);
    query.ExecSQL();  // outputs not read
    query.SetSQL("insert into QUERY_RET values (8) returning i, i + 1");
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.Fields(1).AsString(), "9");
    query.SetSQL("update QUERY_RET set i = 9 returning i");
    query.ExecSQL();
    query.SetSQL("select i from QUERY_RET");
    query.ExecSQL();  // a result set, not read
    EXPECT_EQ(Column(query, "select i from QUERY_RET"), (std::vector<std::string>{"9"}));
}

// "COMMIT;" commits 1; after ROLLBACK the inserted 2 is gone and 1 stays; the prepared commit
// keeps 3, giving "1,3"; each one leaves the connection outside a transaction.
TEST_P(Query, CommitOrRollbackRunByTheServerEndsTheTransaction) {
    Open();
    connection->ExecuteDirect("recreate table QUERY_COMMIT (i integer)");
    connection->Commit();
    struct Case {
        const char* text;
        bool prepared;
        const char* expected;
    } cases[] = {{"COMMIT;", false, "1"}, {"ROLLBACK", false, "1"}, {"commit", true, "1,3"}};
    int value = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        connection->StartTransaction();
        connection->ExecuteDirect("insert into QUERY_COMMIT values (" + std::to_string(++value) + ")");
        query.SetSQL(c.text);
        if (c.prepared) query.Prepare();
        query.ExecSQL();
        EXPECT_FALSE(connection->InTransaction());
        // Seen from another connection: committed or not.
        auto rows = Db().Rows("select list(i) from (select i from QUERY_COMMIT order by i)");
        EXPECT_EQ(rows.at(0).at(0), c.expected);
    }
    // A new transaction can still be started after the server has ended the last one.
    connection->StartTransaction();
    EXPECT_TRUE(connection->InTransaction());
}

// No transaction is started on this connection; both the plain and the parameterised insert are
// committed on their own, and another connection counts 2 rows.
TEST_P(Query, CommandsOutsideATransactionCommitThemselves) {
    auto c = Db().Connect();
    c->ExecuteDirect("recreate table QUERY_AUTO (i integer)");
    TZQuery q;
    q.SetConnection(c.get());
    q.SetSQL("insert into QUERY_AUTO values (1)");
    q.ExecSQL();
    q.SetSQL("insert into QUERY_AUTO values (:i)");
    q.Params(0).SetAsInteger(2);
    q.ExecSQL();
    EXPECT_FALSE(c->InTransaction());
    EXPECT_EQ(Db().Rows("select count(*) from QUERY_AUTO").at(0).at(0), "2");
}

// The database is a private one, so dropping it leaves the shared one untouched; the open cursor
// is closed by the drop.
TEST_P(Query, DropDatabaseDropsItAndClosesTheConnection) {
    TestDatabase own(GetParam());
    auto c = own.Connect();
    c->StartTransaction();
    TZQuery q;
    q.SetConnection(c.get());
    q.SetSQL("select 1 from rdb$database");
    q.Open();  // a statement and a cursor still open
    c->DropDatabase();
    EXPECT_FALSE(c->Connected());
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(std::filesystem::exists(own.Path()));
    try {
        // After the drop the connection behaves as never opened, and even InTransaction throws
        // instead of answering false.
        c->StartTransaction();
        ADD_FAILURE();
    } catch (const EZDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Connection is not opened yet");
    }
    EXPECT_THROW(c->InTransaction(), EZDatabaseError);
    EXPECT_THROW(q.Open(), EZDatabaseError);
}

// The text goes to the server like any other: dropping is DropDatabase's alone.
TEST_P(Query, DirectTextDropDatabaseIsTheServers) {
    // A private database again: if the server ever did drop it, no other test would lose its
    // database.
    TestDatabase own(GetParam());
    auto c = own.Connect();
    // Neither the upper-case text nor the lower-case text with spaces is recognised as a drop
    // command: the server refuses both, and the connection and the file remain.
    for (const char* text : {"DROP DATABASE", " drop database "}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(c->ExecuteDirect(text), EZDatabaseError);
        EXPECT_TRUE(c->Connected());
        EXPECT_TRUE(std::filesystem::exists(own.Path()));
    }
    c->StartTransaction();
    TZQuery q;
    q.SetConnection(c.get());
    EXPECT_EQ(Column(q, "select 1 from rdb$database"), std::vector<std::string>{"1"});
}

// Disconnecting closes and unprepares every query on the connection; after Connect the same query
// objects open again.
TEST_P(Query, QueriesOutliveTheirConnection) {
    auto c = Db().Connect();
    c->StartTransaction();
    TZQuery first, second;
    for (TZQuery* q : {&first, &second}) {
        q->SetConnection(c.get());
        q->SetSQL("select 1 from rdb$database");
        q->Open();
    }
    c->Disconnect();
    EXPECT_FALSE(first.Active());
    EXPECT_FALSE(second.Prepared());
    try {
        first.Open();
        ADD_FAILURE();
    } catch (const EZDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Connection is not opened yet");
    }
    c->Connect();
    second.Open();
    EXPECT_FALSE(second.Eof());
    c.reset();  // the connection goes first; the queries are released after it
}

ON_BOTH_ENGINES(Query);

}  // namespace
