// Connections that cannot open fail with a clear EZDatabaseError.
#include "DbTestSupport.h"
#include "common/Exceptions.h"
#include "support/Credentials.h"
#include "support/Ports.h"

namespace {

// One connection attempt that must fail: the settings it uses and the fragments its message must
// contain.
struct Failure {
    const char* what;
    std::string database, password, protocol, charset, library;
    std::vector<std::string> messageParts;
};

TEST(Connect, FailuresSayWhy) {
    const TestDatabase& server = SharedDatabase(DbKind::Server);
    // A path under a directory that does not exist, so no engine can open or create it.
    const std::string missing = "/nonexistent-dir/missing.fdb";
    const std::string pw = TestPassword();
    const Failure failures[] = {
        {"wrong password over TCP",
         server.ConnectString(),
         pw + "x",
         "firebird",
         "UTF8",
         "",
         {"user name and password"}},
        {"missing file, embedded", missing, pw, "firebird", "UTF8", "", {missing, "No such file"}},
        {"missing file, server", "127.0.0.1:" + missing, pw, "firebird", "UTF8", "", {missing}},
        {"nothing listens",
         "127.0.0.1/" + std::to_string(FreePort()) + ":" + missing,
         pw,
         "firebird",
         "UTF8",
         "",
         {"Unable to complete network request", "SQLCODE: -902"}},
        {"missing client library",
         server.ConnectString(),
         pw,
         "firebird",
         "UTF8",
         "/nonexistent-dir/libfbclient.so",
         {"/nonexistent-dir/libfbclient.so", "cannot open shared object file"}},
        {"unknown protocol", server.ConnectString(), pw, "postgresql", "UTF8", "", {"postgresql"}},
        {"unknown character set", server.ConnectString(), pw, "firebird", "KLINGON", "", {"KLINGON"}},
    };
    // A new TZConnection for each case, so nothing left by an earlier failure carries over.
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        TZConnection connection;
        connection.SetProtocol(f.protocol);
        connection.SetUser(TestUser());
        connection.SetPassword(f.password);
        connection.SetDatabase(f.database);
        connection.SetClientCodepage(f.charset);
        connection.SetLibraryLocation(f.library);
        try {
            connection.Connect();
            ADD_FAILURE() << "connected";
        } catch (const EZDatabaseError& e) {
            // A failure from the client library, such as a missing library, must also arrive as
            // EZDatabaseError.
            EXPECT_EQ(e.ClassName(), "EZDatabaseError");
            for (const auto& part : f.messageParts) EXPECT_NE(e.Message().find(part), std::string::npos) << e.Message();
        }
        // After a failed Connect the connection must not report itself as connected.
        EXPECT_FALSE(connection.Connected());
    }
}

TEST(Connect, ServerErrorsCarryTheIsqlLines) {
    auto connection = SharedDatabase(DbKind::Server).Connect();
    connection->StartTransaction();
    TZQuery query;
    query.SetConnection(connection.get());
    query.SetSQL("select * from NO_SUCH_TABLE");
    try {
        query.Open();
        ADD_FAILURE();
    } catch (const EZDatabaseError& e) {
        // The message holds the lines of the status vector, the first without a dash and the rest
        // with one, and ends with SQLCODE and SQLSTATE.
        EXPECT_EQ(e.Message(),
                  "Dynamic SQL Error\n-SQL error code = -204\n-Table unknown\n-NO_SUCH_TABLE\n"
                  "-At line 1, column 15\nSQLCODE: -204, SQLSTATE: 42S02");
    }
    // The connection and its transaction carry on.
    EXPECT_TRUE(connection->InTransaction());
    // The same query object can be opened again after its failed Open.
    EXPECT_EQ(Column(query, "select 1 from rdb$database"), (std::vector<std::string>{"1"}));
}

}  // namespace
