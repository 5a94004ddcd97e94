#pragma once
// One connection to a Firebird database through the client library, which is
// loaded at run time. Owns the attachment and at most one open transaction.

#include <memory>
#include <string>
#include <string_view>

class TZQuery;

// Cuts short, from another thread, the call a connection's own thread is
// waiting in (the runner's answer to Ctrl-C). Stays safe to use after the
// connection closed.
class TZCancelHandle {
public:
    virtual ~TZCancelHandle() = default;
    // The running call fails with "operation was cancelled" and the
    // connection stays usable; between calls nothing happens.
    virtual void Cancel() noexcept = 0;
};

namespace vesk::db {
class Attachment;  // the client-library handles, hidden from callers
}

class TZConnection {
public:
    TZConnection();
    ~TZConnection();  // rolls back an open transaction and detaches, quietly
    TZConnection(const TZConnection&) = delete;
    TZConnection& operator=(const TZConnection&) = delete;

    // Only "firebird" is known; any other protocol fails on Connect().
    void SetProtocol(std::string value);
    void SetUser(std::string value);
    void SetPassword(std::string value);
    // The connect string, passed unchanged: "host:path" goes to that server,
    // a path without host to the embedded engine.
    void SetDatabase(std::string value);
    // The connection character set; "UTF8" unless set.
    void SetClientCodepage(std::string value);
    // The client library to load; empty (the default) tries libfbclient.so.2,
    // then libfbclient.so.
    void SetLibraryLocation(std::string value);

    const std::string& Protocol() const;
    const std::string& User() const;
    const std::string& Database() const;
    const std::string& ClientCodepage() const;
    const std::string& LibraryLocation() const;

    // Connected := true: loads the library and attaches (SQL dialect 3).
    // Raises EZDatabaseError when it cannot.
    void Connect();
    // Rolls back an open transaction and detaches; does nothing when closed.
    void Disconnect();
    // Creates the database named by Database (SQL dialect 3, default
    // character set UTF8) and stays connected to it.
    void CreateDatabase();
    bool Connected() const;

    // True while a transaction started by StartTransaction is open.
    // Raises EZDatabaseError "Connection is not opened yet" when not connected.
    bool InTransaction() const;
    // The same, false on a closed connection: one that DROP DATABASE closed
    // has no transaction left to end.
    bool TransactionOpen() const noexcept { return Connected() && InTransaction(); }
    // A snapshot transaction that waits on locks (as isql uses).
    void StartTransaction();
    void Commit();
    void Rollback();

    // Hands the text to the server outside any query; nothing is read back.
    void ExecuteDirect(std::string_view sql);
    // Drops the connected database (an open transaction is rolled back first)
    // and closes the connection.
    void DropDatabase();

    // A handle for cutting short this connection's calls from another thread.
    // Raises EZDatabaseError "Connection is not opened yet" when not connected.
    std::unique_ptr<TZCancelHandle> CancelHandle();

    // For TZQuery: the attachment behind this connection.
    vesk::db::Attachment& Handle();

private:
    std::string protocol_;
    std::string user_;
    std::string password_;
    std::string database_;
    std::string clientCodepage_ = "UTF8";
    std::string libraryLocation_;
    std::unique_ptr<vesk::db::Attachment> attachment_;
};
