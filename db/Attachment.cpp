/*
 * Holds one client attachment, at most one open connection transaction, and the Statement objects
 * registered through enroll. The constructor loads the client library, builds the DPB, then
 * creates or attaches and checks the status. Commit and rollback first let every statement end its
 * cursors on that transaction. executeInConnection tries the immediate execute call, either in the
 * open transaction or in a short transaction of its own. It returns false when the text must be
 * prepared instead. The destructor and dropDatabase release the statements and roll back before
 * they detach or drop.
 */
#include "db/Attachment.h"

#include <algorithm>

#include "common/Exceptions.h"
#include "db/DpbBuilder.h"
#include "db/Statement.h"

namespace vesk::db {

Attachment::Attachment(const ConnectParams& params, Mode mode)
    : library_(ClientLibrary::Load(params.library)), status_(*library_), converter_(params.charset) {
    DpbBuilder dpb(*library_, status_);
    // The user name and password are sent only when they are non-empty. Dialect 3 and the client
    // character set are always sent, and a new database also gets UTF8 as its default character
    // set.
    if (!params.user.empty()) dpb.text(isc_dpb_user_name, params.user);
    if (!params.password.empty()) dpb.text(isc_dpb_password, params.password);
    dpb.number(isc_dpb_sql_dialect, 3);
    dpb.text(isc_dpb_lc_ctype, params.charset);
    if (mode == Mode::Create) dpb.text(isc_dpb_set_db_charset, "UTF8");

    Handle<Firebird::IProvider> provider(library_->Master()->getDispatcher());
    Firebird::IAttachment* attachment =
        mode == Mode::Create ? provider->createDatabase(&status_, params.database.c_str(), dpb.length(), dpb.buffer())
                             : provider->attachDatabase(&status_, params.database.c_str(), dpb.length(), dpb.buffer());
    // The status is checked before the handle is stored, so a failed attach or create throws and
    // leaves attachment_ empty.
    status_.check();
    attachment_.reset(attachment);
}

Attachment::~Attachment() {
    releaseStatements();
    rollbackQuietly(status_, transaction_);
    if (attachment_) {
        attachment_->detach(&status_);
        // A failed detach is not thrown, because the destructor cannot throw. Only a successful
        // detach marks the handle consumed.
        if (status_.failed())
            status_.clear();
        else
            attachment_.consumed();
    }
}

void Attachment::startTransaction() {
    if (transaction_) throw EZDatabaseError("A transaction is already open on this connection");
    transaction_ = vesk::db::startTransaction(status_, attachment_.get());
}

void Attachment::commit() {
    if (!transaction_) throw EZDatabaseError("No transaction is open on this connection");
    // Statements are told before the transaction ends, with stillAlive true, so their cursors
    // close while the transaction still exists.
    endCursors(transaction_.get(), true);
    commitTransaction(status_, transaction_);
}

void Attachment::rollback() {
    if (!transaction_) throw EZDatabaseError("No transaction is open on this connection");
    endCursors(transaction_.get(), true);
    rollbackTransaction(status_, transaction_);
}

Attachment::Immediate Attachment::executeImmediate(Firebird::ITransaction* transaction, std::string_view serverText) {
    Firebird::ITransaction* left =
        attachment_->execute(&status_, transaction, static_cast<unsigned>(serverText.size()),
                             sqlTextPointer(serverText), 3, nullptr, nullptr, nullptr, nullptr);
    // The server rejected the text when it was sent without metadata or buffers. The error is
    // cleared so that the caller can prepare the text instead.
    if (status_.failedWith(isc_dsql_sqlda_err)) {
        status_.clear();
        return Immediate::NeedsPrepare;
    }
    status_.check();
    // A COMMIT or ROLLBACK run by the server uses the transaction up.
    return left == nullptr ? Immediate::TransactionEnded : Immediate::Done;
}

bool Attachment::executeInConnection(std::string_view serverText) {
    if (transaction_) {
        Firebird::ITransaction* passed = transaction_.get();
        const Immediate outcome = executeImmediate(passed, serverText);
        // A COMMIT or ROLLBACK text ended the connection transaction, so the cursors are told it
        // is gone and the handle is marked consumed.
        if (outcome == Immediate::TransactionEnded) transactionEndedByServer(passed);
        return outcome != Immediate::NeedsPrepare;
    }
    // With no open transaction the text runs in its own transaction. It is committed on Done,
    // rolled back on NeedsPrepare, and left alone when the server already ended it. Any exception
    // rolls it back and is rethrown.
    TransactionHandle own = vesk::db::startTransaction(status_, attachment_.get());
    Immediate outcome;
    try {
        outcome = executeImmediate(own.get(), serverText);
    } catch (...) {
        rollbackQuietly(status_, own);
        throw;
    }
    if (outcome == Immediate::TransactionEnded)
        own.consumed();
    else if (outcome == Immediate::Done)
        commitTransaction(status_, own);
    else
        rollbackQuietly(status_, own);
    return outcome != Immediate::NeedsPrepare;
}

void Attachment::transactionEndedByServer(Firebird::ITransaction* transaction) {
    endCursors(transaction, false);
    // The connection's handle is marked consumed only when the ended transaction is that one.
    if (transaction_.get() == transaction) transaction_.consumed();
}

void Attachment::dropDatabase() {
    releaseStatements();
    rollbackQuietly(status_, transaction_);
    attachment_->dropDatabase(&status_);
    status_.check();
    // The database is gone, so the handle is marked consumed and is not detached later.
    attachment_.consumed();
}

void Attachment::enroll(Statement* statement) { statements_.push_back(statement); }

void Attachment::withdraw(Statement* statement) {
    // Erase-remove drops every copy of the pointer, not only the first.
    statements_.erase(std::remove(statements_.begin(), statements_.end(), statement), statements_.end());
}

void Attachment::endCursors(Firebird::ITransaction* transaction, bool stillAlive) {
    for (Statement* statement : statements_) statement->transactionEnding(transaction, stillAlive);
}

void Attachment::releaseStatements() noexcept {
    // Each statement withdraws itself as it goes: walk a copy.
    const std::vector<Statement*> statements = std::move(statements_);
    // clear leaves statements_ empty after the move, so the withdraw calls made during the walk
    // find nothing to remove.
    statements_.clear();
    for (Statement* statement : statements) statement->attachmentEnding();
}

}  // namespace vesk::db
