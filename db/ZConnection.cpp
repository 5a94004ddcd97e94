/*
 * Keeps the connection settings as plain strings and turns them into ConnectParams only when
 * Connect or CreateDatabase builds the Attachment. Whether the connection is open depends only on
 * whether attachment_ is set. Every call that needs the server goes through Handle(), which raises
 * when the connection is closed, so transactions, cancellation and direct execution all share that
 * check. Disconnect and DropDatabase release the attachment, and the settings stay in place for a
 * later Connect.
 */
#include "db/ZConnection.h"

#include "common/Exceptions.h"
#include "common/TextCase.h"
#include "db/Attachment.h"
#include "db/Canceller.h"
#include "db/Statement.h"

using vesk::db::Attachment;

TZConnection::TZConnection() = default;
TZConnection::~TZConnection() = default;

void TZConnection::SetProtocol(std::string value) { protocol_ = std::move(value); }
void TZConnection::SetUser(std::string value) { user_ = std::move(value); }
void TZConnection::SetPassword(std::string value) { password_ = std::move(value); }
void TZConnection::SetDatabase(std::string value) { database_ = std::move(value); }
void TZConnection::SetClientCodepage(std::string value) { clientCodepage_ = std::move(value); }
void TZConnection::SetLibraryLocation(std::string value) { libraryLocation_ = std::move(value); }
const std::string& TZConnection::Protocol() const { return protocol_; }
const std::string& TZConnection::User() const { return user_; }
const std::string& TZConnection::Database() const { return database_; }
const std::string& TZConnection::ClientCodepage() const { return clientCodepage_; }
const std::string& TZConnection::LibraryLocation() const { return libraryLocation_; }

namespace {

// The protocol is compared with SameText, so "Firebird" also passes; any other value fails before
// any library is loaded. The password comes in as an argument because the class has no getter for
// it.
vesk::db::ConnectParams paramsOf(const TZConnection& connection, const std::string& password) {
    if (!SameText(connection.Protocol(), "firebird"))
        throw EZDatabaseError("Requested database driver is not found: protocol \"" + connection.Protocol() +
                              "\" (only \"firebird\" is known)");
    vesk::db::ConnectParams params;
    params.database = connection.Database();
    params.user = connection.User();
    params.password = password;
    // If the code page was set to an empty string, the value sent falls back to "UTF8", the same
    // as the member's initial value.
    params.charset = connection.ClientCodepage().empty() ? "UTF8" : connection.ClientCodepage();
    params.library = connection.LibraryLocation();
    return params;
}

}  // namespace

void TZConnection::Connect() {
    // Connect on an open connection does nothing and keeps the current attachment and its
    // transaction, so changed settings take effect only after Disconnect.
    if (attachment_) return;
    attachment_ = std::make_unique<Attachment>(paramsOf(*this, password_), Attachment::Mode::Attach);
}

void TZConnection::CreateDatabase() {
    // Unlike Connect, CreateDatabase raises on an open connection instead of keeping or replacing
    // the live attachment.
    if (attachment_) throw EZDatabaseError("The connection is already open");
    attachment_ = std::make_unique<Attachment>(paramsOf(*this, password_), Attachment::Mode::Create);
}

void TZConnection::Disconnect() { attachment_.reset(); }

bool TZConnection::Connected() const { return attachment_ != nullptr; }

Attachment& TZConnection::Handle() {
    if (!attachment_) throw EZDatabaseError("Connection is not opened yet");
    return *attachment_;
}

bool TZConnection::InTransaction() const {
    if (!attachment_) throw EZDatabaseError("Connection is not opened yet");
    return attachment_->inTransaction();
}

std::unique_ptr<TZCancelHandle> TZConnection::CancelHandle() {
    // Handle() is called first, so a closed connection raises before any canceller is built.
    Attachment& attachment = Handle();
    return std::make_unique<vesk::db::Canceller>(attachment.library().Master(), attachment.get());
}

void TZConnection::StartTransaction() { Handle().startTransaction(); }
void TZConnection::Commit() { Handle().commit(); }
void TZConnection::Rollback() { Handle().rollback(); }

void TZConnection::DropDatabase() {
    Handle().dropDatabase();
    // The attachment is released only after dropDatabase returns; if that call throws, the reset
    // is skipped and the connection stays open.
    attachment_.reset();
}

void TZConnection::ExecuteDirect(std::string_view sql) {
    Attachment& attachment = Handle();
    std::string converted;
    // The returned view may point into converted or into sql, so both must outlive every use of
    // serverText below.
    const std::string_view serverText = attachment.converter().fromUtf8(sql, converted);
    // When executeInConnection returns false, the same converted text is prepared and executed
    // with no inputs.
    if (attachment.executeInConnection(serverText)) return;
    // A text with a result set: run it, read nothing back.
    vesk::db::Statement statement(attachment, serverText);
    statement.execute({});
}
