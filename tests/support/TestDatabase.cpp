#include "support/TestDatabase.h"

#include <cstdlib>
#include <stdexcept>

#include "db/ZConnection.h"
#include "db/ZQuery.h"
#include "support/Credentials.h"
#include "support/ServerAccess.h"

std::string TestDatabase::Password() { return TestPassword(); }

TestDatabase::TestDatabase(DbKind kind) : kind_(kind) {
    std::string pattern = (std::filesystem::temp_directory_path() / "veskrun-db-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    directory_ = pattern;
    filePath_ = (directory_ / "test.fdb").string();
    connectString_ = kind == DbKind::Server ? "127.0.0.1:" + filePath_ : filePath_;
    if (kind == DbKind::Server) HandToServer(directory_);

    TZConnection connection;
    connection.SetProtocol("firebird");
    connection.SetUser(TestUser());
    connection.SetPassword(Password());
    connection.SetDatabase(connectString_);
    connection.CreateDatabase();
}

TestDatabase::~TestDatabase() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
}

std::unique_ptr<TZConnection> TestDatabase::Connect(const std::string& charset) const {
    auto connection = std::make_unique<TZConnection>();
    connection->SetProtocol("firebird");
    connection->SetUser(TestUser());
    connection->SetPassword(Password());
    connection->SetDatabase(connectString_);
    connection->SetClientCodepage(charset);
    connection->Connect();
    return connection;
}

void TestDatabase::Exec(const std::string& sql) const {
    auto connection = Connect();
    connection->StartTransaction();
    connection->ExecuteDirect(sql);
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
    connection->Rollback();
    return rows;
}
