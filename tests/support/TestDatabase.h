#pragma once
// A fresh, empty database for one test (SQL dialect 3, default character set
// UTF8), alone in a temporary directory that the server can reach and that
// goes with it. It lives on the embedded engine, on the server at 127.0.0.1
// or on a test's own server (support/PrivateServer.h). It is made through the
// database layer, or by Firebird's own isql where a test must not rest on the
// code it checks. Either way it logs in as ISC_USER with ISC_PASSWORD
// (support/Credentials.h).
//
//   TestDatabase db(DbKind::Server);
//   db.Exec("create table t (id integer, name varchar(10))");  // through the layer
//   db.Exec("insert into t values (1, 'a')");
//   auto rows = db.Rows("select id, name from t");             // {{"1", "a"}}
//   auto connection = db.Connect();                            // open, no transaction
//   db.Isql("insert into t values (2, 'b');\ncommit;");        // through isql
//   std::string names = db.Values("select name from t");       // "a\nb\n"

#include <memory>
#include <string>
#include <vector>

#include "support/TempDir.h"

class PrivateServer;
class TZConnection;

enum class DbKind { Embedded, Server };

// Who creates the database file.
enum class MadeBy { Layer, Isql };

class TestDatabase {
public:
    explicit TestDatabase(DbKind kind = DbKind::Embedded, MadeBy madeBy = MadeBy::Layer,
                          const std::string& name = "test.fdb");
    // On a test's own server instead of the one on 127.0.0.1:3050.
    explicit TestDatabase(const PrivateServer& server, MadeBy madeBy = MadeBy::Layer,
                          const std::string& name = "test.fdb");
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    DbKind Kind() const { return kind_; }
    // The file's absolute path.
    const std::string& Path() const { return path_; }
    // What a client names: the path for the embedded engine, "127.0.0.1:" + path
    // for the server, "127.0.0.1/<port>:" + path for a private one.
    const std::string& ConnectString() const { return connect_; }
    // The database's directory, for the test's other files.
    const TempDir& Dir() const { return dir_; }

    // Through the database layer:
    // a connection configured for this database and opened; no transaction.
    std::unique_ptr<TZConnection> Connect(const std::string& charset = "UTF8") const;
    // Runs one statement in a transaction of its own, committed.
    void Exec(const std::string& sql) const;
    // The rows of a query, each value as AsString gives it; NULL reads "NULL".
    std::vector<std::vector<std::string>> Rows(const std::string& select) const;

    // Through isql:
    // runs SQL (statements separated by ";") and returns its output, errors included.
    std::string Isql(const std::string& sql) const;
    // The values of a one-column query, one per line, as isql lists them; "<null>" for NULL.
    std::string Values(const std::string& query) const;
    // The same read by the embedded engine from the file, for a database whose server is gone.
    std::string FileValues(const std::string& query) const;

private:
    void create(MadeBy madeBy);
    std::string isqlOn(const std::string& connect, const std::string& sql) const;
    std::string valuesOn(const std::string& connect, const std::string& query) const;

    TempDir dir_;
    DbKind kind_;
    std::string path_;
    std::string connect_;
};

// Both kinds, for parameterised tests.
inline const char* DbKindName(DbKind kind) { return kind == DbKind::Embedded ? "Embedded" : "Server"; }
