// A transaction whose roll-back failed is gone for good: nothing can commit it later.
#include "DbTestSupport.h"
#include "common/Exceptions.h"

TEST(LostTransaction, FailedRollbackLeavesNoTransactionToCommit) {
    TestDatabase db(DbKind::Server);
    db.Exec("CREATE TABLE LOST_T (ID INTEGER)");
    auto victim = db.Connect();
    victim->StartTransaction();
    TZQuery query;
    query.SetConnection(victim.get());
    query.SetSQL("INSERT INTO LOST_T VALUES (1)");
    query.ExecSQL();

    // Another attachment ends the victim's: its roll-back can no longer reach the server.
    db.Exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0");
    EXPECT_THROW(victim->Rollback(), EZDatabaseError);
    EXPECT_FALSE(victim->InTransaction());
    EXPECT_THROW(victim->Commit(), EZDatabaseError);
    EXPECT_EQ(db.Rows("SELECT COUNT(*) FROM LOST_T").at(0).at(0), "0");
}
