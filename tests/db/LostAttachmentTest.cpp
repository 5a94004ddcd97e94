// What is left when another attachment ends this one in the middle of work:
// a cursor whose close failed and a transaction whose roll-back failed are
// gone for good, so nothing can read or commit them later.
#include "DbTestSupport.h"
#include "common/Exceptions.h"

namespace {

// A connection with a transaction open and the query's text run on it.
struct Victim {
    Victim(const TestDatabase& db, const std::string& sql) : connection(db.Connect()) {
        connection->StartTransaction();
        query.SetConnection(connection.get());
        query.SetSQL(sql);
    }
    std::unique_ptr<TZConnection> connection;
    TZQuery query;
};

// Ends every user attachment but the one that asks.
void endOtherAttachments(const TestDatabase& db) {
    db.Exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0");
}

TEST(LostAttachment, FailedCloseLeavesTheQueryClosed) {
    // Embedded: the remote client defers a cursor's close, so only here does it fail at once.
    TestDatabase db(DbKind::Embedded);
    db.Exec("CREATE TABLE LOST_C (ID INTEGER)");
    db.Exec("INSERT INTO LOST_C SELECT RDB$RELATION_ID FROM RDB$RELATIONS");
    Victim victim(db, "SELECT ID FROM LOST_C");
    victim.query.Open();
    ASSERT_TRUE(victim.query.Active());

    endOtherAttachments(db);
    EXPECT_THROW(victim.query.Close(), EZDatabaseError);
    EXPECT_FALSE(victim.query.Active());
    EXPECT_TRUE(victim.query.Eof());
    EXPECT_NO_THROW(victim.query.Close());
}

TEST(LostAttachment, FailedRollbackLeavesNoTransactionToCommit) {
    TestDatabase db(DbKind::Server);
    db.Exec("CREATE TABLE LOST_T (ID INTEGER)");
    Victim victim(db, "INSERT INTO LOST_T VALUES (1)");
    victim.query.ExecSQL();

    endOtherAttachments(db);
    EXPECT_THROW(victim.connection->Rollback(), EZDatabaseError);
    EXPECT_FALSE(victim.connection->InTransaction());
    EXPECT_THROW(victim.connection->Commit(), EZDatabaseError);
    EXPECT_EQ(db.Rows("SELECT COUNT(*) FROM LOST_T").at(0).at(0), "0");
}

}  // namespace
