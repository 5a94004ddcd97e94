#pragma once
// One attachment to a database and the connection's own transaction.
// Statements register here so that their handles are freed before the
// attachment goes, and so that they learn when a transaction ends under them.

#include <firebird/Interface.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/Charset.h"
#include "db/ClientLibrary.h"
#include "db/Handle.h"
#include "db/Status.h"
#include "db/Transaction.h"

namespace vesk::db {

class Statement;

// The pointer to pass with a statement text's length: the client reads a
// length of 0 as "up to the NUL", so an empty text must point at one.
inline const char* sqlTextPointer(std::string_view text) { return text.empty() ? "" : text.data(); }

struct ConnectParams {
    std::string database;  // connect string, passed unchanged
    std::string user;
    std::string password;
    std::string charset;  // the connection character set
    std::string library;  // empty: the default names
};

class Attachment {
public:
    enum class Mode { Attach, Create };
    // Loads the client library and attaches (or creates the database first,
    // dialect 3, default character set UTF8). Raises EZDatabaseError.
    Attachment(const ConnectParams& params, Mode mode);
    ~Attachment();  // rolls back an open transaction and detaches, quietly
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    ClientLibrary& library() { return *library_; }
    Status& status() { return status_; }
    Firebird::IAttachment* get() { return attachment_.get(); }
    const Converter& converter() const { return converter_; }

    bool inTransaction() const { return static_cast<bool>(transaction_); }
    Firebird::ITransaction* transaction() { return transaction_.get(); }
    void startTransaction();
    void commit();
    void rollback();

    // Runs a text in the connection's transaction, or in one of its own that
    // is committed right after when none is open, without preparing it: one
    // round trip. False, with nothing run, for a text that yields a result
    // set: that must be prepared.
    bool executeInConnection(std::string_view serverText);
    // The connection's transaction was ended by the server (a COMMIT run as SQL).
    void transactionEndedByServer(Firebird::ITransaction* transaction);

    // Drops the database; the attachment is gone afterwards.
    void dropDatabase();

    void enroll(Statement* statement);
    void withdraw(Statement* statement);

private:
    enum class Immediate { Done, TransactionEnded, NeedsPrepare };
    Immediate executeImmediate(Firebird::ITransaction* transaction, std::string_view serverText);
    void endCursors(Firebird::ITransaction* transaction, bool stillAlive);
    void releaseStatements() noexcept;

    std::shared_ptr<ClientLibrary> library_;
    Status status_;
    Converter converter_;
    Handle<Firebird::IAttachment> attachment_;
    TransactionHandle transaction_;
    std::vector<Statement*> statements_;
};

}  // namespace vesk::db
