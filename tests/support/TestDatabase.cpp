/*
 * Makes a fresh database in its own temporary directory, created either through the TZConnection
 * layer or by isql from a script. It then serves it through new layer connections (Exec, Rows) or
 * through isql runs (Isql, Values). The connect string chosen in the constructor is used by every
 * access, except FileValues, which names the bare file.
 */
#include "support/TestDatabase.h"

#include <filesystem>
#include <stdexcept>

#include "db/ZConnection.h"
#include "db/ZQuery.h"
#include "support/Credentials.h"
#include "support/PrivateServer.h"
#include "support/ServerAccess.h"
#include "support/Shell.h"

// path_ can be set in the initialiser list from dir_ only because dir_ is declared before path_;
// changing that order would read an unbuilt TempDir.
TestDatabase::TestDatabase(DbKind kind, MadeBy madeBy, const std::string& name)
    : kind_(kind), path_((dir_.Path() / name).string()) {
    connect_ = kind == DbKind::Server ? "127.0.0.1:" + path_ : path_;
    create(madeBy);
}

TestDatabase::TestDatabase(const PrivateServer& server, MadeBy madeBy, const std::string& name)
    : kind_(DbKind::Server), path_((dir_.Path() / name).string()) {
    connect_ = server.ConnectString(path_);
    create(madeBy);
}

void TestDatabase::create(MadeBy madeBy) {
    // A server database is created by the server, so the file belongs to the server's user.
    HandToServer(dir_.Path());
    // The layer creates the file itself with the test user and password, so no isql script is
    // written.
    if (madeBy == MadeBy::Layer) {
        TZConnection connection;
        connection.SetProtocol("firebird");
        connection.SetUser(TestUser());
        connection.SetPassword(TestPassword());
        connection.SetDatabase(connect_);
        connection.CreateDatabase();
        return;
    }
    // isql logs in with ISC_USER and ISC_PASSWORD from the environment.
    auto script = dir_.WriteFile("create.sql", "CREATE DATABASE '" + connect_ + "' DEFAULT CHARACTER SET UTF8;\n");
    int status = 0;
    std::string out = RunShell("isql-fb -q -i " + ShellQuote(script.string()), &status);
    // A zero isql status alone is not taken as success; the file must exist too.
    if (status != 0 || !std::filesystem::exists(path_))
        throw std::runtime_error("cannot create " + connect_ + ": " + out);
}

std::unique_ptr<TZConnection> TestDatabase::Connect(const std::string& charset) const {
    auto connection = std::make_unique<TZConnection>();
    connection->SetProtocol("firebird");
    connection->SetUser(TestUser());
    connection->SetPassword(TestPassword());
    connection->SetDatabase(connect_);
    connection->SetClientCodepage(charset);
    connection->Connect();
    return connection;
}

void TestDatabase::Exec(const std::string& sql) const {
    // Each call opens a connection of its own, which goes away with the unique_ptr on return.
    auto connection = Connect();
    connection->StartTransaction();
    connection->ExecuteDirect(sql);
    // Commit is skipped when, after the statement, InTransaction reports no open transaction.
    if (connection->InTransaction()) connection->Commit();
}

std::vector<std::vector<std::string>> TestDatabase::Rows(const std::string& select) const {
    auto connection = Connect();
    connection->StartTransaction();
    TZQuery query;
    query.SetConnection(connection.get());
    query.SetSQL(select);
    query.Open();
    std::vector<std::vector<std::string>> rows;
    for (; !query.Eof(); query.Next()) {
        std::vector<std::string> row;
        for (int i = 0; i < query.FieldCount(); ++i)
            row.push_back(query.Fields(i).IsNull() ? "NULL" : query.Fields(i).AsString());
        rows.push_back(std::move(row));
    }
    query.Close();
    // Rolled back, since the transaction was only used for reading.
    connection->Rollback();
    return rows;
}

std::string TestDatabase::Isql(const std::string& sql) const { return isqlOn(connect_, sql); }

std::string TestDatabase::isqlOn(const std::string& connect, const std::string& sql) const {
    // Every call overwrites query.sql in the database's directory.
    auto script = dir_.WriteFile("query.sql", "SET LIST ON;\n" + sql + "\n");
    return RunShell("isql-fb -q -ch UTF8 -i " + ShellQuote(script.string()) + " " + ShellQuote(connect));
}

std::string TestDatabase::Values(const std::string& query) const { return valuesOn(connect_, query); }

std::string TestDatabase::FileValues(const std::string& query) const { return valuesOn(path_, query); }

std::string TestDatabase::valuesOn(const std::string& connect, const std::string& query) const {
    // SET LIST gives "NAME   value" lines; keep the values only.
    std::string out = isqlOn(connect, query + ";");
    // Output containing SQLSTATE is returned unchanged, so the error can be seen.
    if (out.find("SQLSTATE") != std::string::npos) return out;
    std::string values;
    size_t pos = 0;
    while (pos < out.size()) {
        size_t end = out.find('\n', pos);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty()) continue;
        size_t gap = line.find(' ');
        if (gap == std::string::npos) {
            values += line + "\n";
            continue;
        }
        // "NAME    a" becomes "a"; a name followed only by blanks gives an empty line.
        size_t start = line.find_first_not_of(' ', gap);
        values += (start == std::string::npos ? std::string() : line.substr(start)) + "\n";
    }
    return values;
}
