// A cursor whose close fails is gone all the same: the query is no longer active.
#include "DbTestSupport.h"
#include "common/Exceptions.h"

TEST(LostCursor, FailedCloseLeavesTheQueryClosed) {
    // Embedded: the remote client defers a cursor's close, so only here does it fail at once.
    TestDatabase db(DbKind::Embedded);
    db.Exec("CREATE TABLE LOST_C (ID INTEGER)");
    db.Exec("INSERT INTO LOST_C SELECT RDB$RELATION_ID FROM RDB$RELATIONS");
    auto victim = db.Connect();
    victim->StartTransaction();
    TZQuery query;
    query.SetConnection(victim.get());
    query.SetSQL("SELECT ID FROM LOST_C");
    query.Open();
    ASSERT_TRUE(query.Active());

    // Another attachment ends the victim's: closing the cursor can no longer reach the server.
    db.Exec("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0");
    EXPECT_THROW(query.Close(), EZDatabaseError);
    EXPECT_FALSE(query.Active());
    EXPECT_TRUE(query.Eof());
    EXPECT_NO_THROW(query.Close());
}
