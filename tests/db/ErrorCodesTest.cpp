// A database error carries the codes of the status vector beside its text,
// and a lost connection is told from those codes, not from the message.
#include <firebird/Interface.h>

#include "DbTestSupport.h"
#include "common/Exceptions.h"
#include "db/ConnectionLoss.h"
#include "support/PrivateServer.h"
#include "support/TestDatabase.h"

namespace {

struct CodeCase {
    const char* what;
    const char* sql;
    intptr_t errorCode;
    int32_t sqlCode;
    const char* sqlState;
};

class ServerErrorCodes : public OnBothEngines {};

TEST_P(ServerErrorCodes, CarryTheStatusVectorsCodes) {
    const CodeCase cases[] = {
        {"unknown table", "select * from NO_SUCH_TABLE", isc_dsql_error, -204, "42S02"},
        {"syntax", "selec 1 from rdb$database", isc_dsql_error, -104, "42000"},
        {"division by zero", "select 1 / 0 from rdb$database", isc_arith_except, -802, "22012"},
        // SQLSTATE class 08 with the attachment still usable: no lost connection.
        {"SET TRANSACTION as a statement", "SET TRANSACTION READ COMMITTED", isc_bad_trans_handle, -901, "08003"},
    };
    Open();
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        query.SetSQL(c.sql);
        try {
            query.Open();
            ADD_FAILURE() << "no error";
        } catch (const EZDatabaseError& e) {
            EXPECT_EQ(e.ErrorCode(), c.errorCode);
            EXPECT_EQ(e.SQLCode(), c.sqlCode);
            EXPECT_EQ(e.SQLState(), c.sqlState);
            EXPECT_NE(e.Message().find("SQLSTATE: " + std::string(c.sqlState)), std::string::npos) << e.Message();
            EXPECT_FALSE(IsConnectionLoss(e));
        }
        query.Close();
    }
}

ON_BOTH_ENGINES(ServerErrorCodes);

// Errors the layer raises itself, here for each call on a connection that was
// never opened: its message, and none of the status vector's codes.
TEST(ErrorCodes, LayerErrorsCarryNone) {
    const struct {
        const char* call;
        void (*make)(TZConnection&);
    } calls[] = {
        {"InTransaction", [](TZConnection& c) { c.InTransaction(); }},
        {"StartTransaction", [](TZConnection& c) { c.StartTransaction(); }},
        {"Commit", [](TZConnection& c) { c.Commit(); }},
        {"Rollback", [](TZConnection& c) { c.Rollback(); }},
        {"ExecuteDirect", [](TZConnection& c) { c.ExecuteDirect("select 1 from rdb$database"); }},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.call);
        TZConnection closed;
        try {
            c.make(closed);
            ADD_FAILURE() << "no error";
        } catch (const EZDatabaseError& e) {
            EXPECT_EQ(e.Message(), "Connection is not opened yet");
            EXPECT_EQ(e.ErrorCode(), 0);
            EXPECT_EQ(e.SQLCode(), 0);
            EXPECT_EQ(e.SQLState(), "");
            EXPECT_FALSE(IsConnectionLoss(e));
        }
        EXPECT_FALSE(closed.Connected());
    }
}

// The next call on a connection whose attachment the server ended, or whose server died.
TEST(ErrorCodes, LostConnectionsAreToldByTheirCodes) {
    enum class Loss { AttachmentDeleted, ServerKilled };
    for (Loss loss : {Loss::AttachmentDeleted, Loss::ServerKilled}) {
        SCOPED_TRACE(loss == Loss::AttachmentDeleted ? "attachment deleted" : "server killed");
        PrivateServer server;
        TestDatabase db(server);
        auto victim = db.Connect();
        victim->StartTransaction();
        if (loss == Loss::AttachmentDeleted)
            db.Isql("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION;\nCOMMIT;");
        else
            server.Kill();
        try {
            victim->ExecuteDirect("UPDATE RDB$DATABASE SET RDB$DESCRIPTION = NULL");
            ADD_FAILURE() << "no error";
        } catch (const EZDatabaseError& e) {
            EXPECT_TRUE(IsConnectionLoss(e)) << e.Message() << "\ncode " << e.ErrorCode();
            EXPECT_TRUE(e.SQLState().starts_with("08")) << e.SQLState();
        }
    }
}

}  // namespace
