#pragma once
// A fresh, empty database for one test (SQL dialect 3, default character set
// UTF8), on the embedded engine or on the server at 127.0.0.1, removed with
// its directory at the end.
//
//   TestDatabase db(DbKind::Server);
//   db.Exec("create table t (id integer, name varchar(10))");
//   db.Exec("insert into t values (1, 'a')");
//   auto rows = db.Rows("select id, name from t");   // {{"1", "a"}}
//   auto connection = db.Connect();                  // open, no transaction
//
// User and password: ISC_USER and ISC_PASSWORD, else SYSDBA and masterkey
// (support/Credentials.h).

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class TZConnection;

enum class DbKind { Embedded, Server };

class TestDatabase {
public:
    explicit TestDatabase(DbKind kind = DbKind::Embedded);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    DbKind Kind() const { return kind_; }
    // The path for the embedded engine, "127.0.0.1:" + path for the server.
    const std::string& ConnectString() const { return connectString_; }
    const std::string& FilePath() const { return filePath_; }
    static std::string Password();

    // A connection configured for this database and opened; no transaction.
    std::unique_ptr<TZConnection> Connect(const std::string& charset = "UTF8") const;
    // Runs one statement in a transaction of its own, committed.
    void Exec(const std::string& sql) const;
    // The rows of a query, each value as AsString gives it; NULL reads "NULL".
    std::vector<std::vector<std::string>> Rows(const std::string& select) const;

private:
    DbKind kind_;
    std::filesystem::path directory_;
    std::string filePath_;
    std::string connectString_;
};

// Both kinds, for parameterised tests.
inline const char* DbKindName(DbKind kind) { return kind == DbKind::Embedded ? "Embedded" : "Server"; }
