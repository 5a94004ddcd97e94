// Placeholder until the database layer is built: everything fails clearly.
#include "common/Exceptions.h"
#include "db/ZConnection.h"
#include "db/ZQuery.h"

namespace vesk::db {
// Empty definitions with no members, so that code naming these types compiles in this build.
class Attachment {};
class Statement {};
}  // namespace vesk::db

namespace {
// Being [[noreturn]], it lets the functions below that return references end in this call without
// a return statement.
[[noreturn]] void NotBuilt() { throw EZDatabaseError("The database layer is not built yet"); }
}  // namespace

TZConnection::TZConnection() = default;
TZConnection::~TZConnection() = default;
// Connection settings are only stored and returned; nothing reads them here.
void TZConnection::SetProtocol(std::string v) { protocol_ = std::move(v); }
void TZConnection::SetUser(std::string v) { user_ = std::move(v); }
void TZConnection::SetPassword(std::string v) { password_ = std::move(v); }
void TZConnection::SetDatabase(std::string v) { database_ = std::move(v); }
void TZConnection::SetClientCodepage(std::string v) { clientCodepage_ = std::move(v); }
void TZConnection::SetLibraryLocation(std::string v) { libraryLocation_ = std::move(v); }
const std::string& TZConnection::Protocol() const { return protocol_; }
const std::string& TZConnection::User() const { return user_; }
const std::string& TZConnection::Database() const { return database_; }
const std::string& TZConnection::ClientCodepage() const { return clientCodepage_; }
const std::string& TZConnection::LibraryLocation() const { return libraryLocation_; }
void TZConnection::Connect() { NotBuilt(); }
// Disconnect and Close succeed without effect, unlike the calls that throw.
void TZConnection::Disconnect() {}
// The connection always reports itself closed, and asking about a transaction throws the same
// message Statement::attachment() uses.
bool TZConnection::Connected() const { return false; }
bool TZConnection::InTransaction() const { throw EZDatabaseError("Connection is not opened yet"); }
void TZConnection::StartTransaction() { NotBuilt(); }
void TZConnection::Commit() { NotBuilt(); }
void TZConnection::Rollback() { NotBuilt(); }
void TZConnection::ExecuteDirect(std::string_view) { NotBuilt(); }
vesk::db::Attachment& TZConnection::Handle() { NotBuilt(); }

TZParam::TZParam(std::string name) : name_(std::move(name)) {}
// Each setter records a kind and its value; Clear sets Kind::Null, which buildInput sends as NULL.
// Int32 and Int64 share one stored integer.
void TZParam::Clear() { kind_ = Kind::Null; }
void TZParam::SetAsString(std::string v) { kind_ = Kind::Text; bytes_ = std::move(v); }
void TZParam::SetAsInteger(int32_t v) { kind_ = Kind::Int32; int_ = v; }
void TZParam::SetAsLargeInt(int64_t v) { kind_ = Kind::Int64; int_ = v; }
void TZParam::SetAsDateTime(TDateTime v) { kind_ = Kind::DateTime; dateTime_ = v; }
// The code page is stored only for text blobs, where buildInput compares it with 65001.
void TZParam::LoadTextFromBytes(std::string b, int cp) { kind_ = Kind::TextBlob; bytes_ = std::move(b); codePage_ = cp; }
void TZParam::LoadBinaryFromBytes(std::string b) { kind_ = Kind::BinaryBlob; bytes_ = std::move(b); }

TZQuery::TZQuery() = default;
TZQuery::~TZQuery() = default;
void TZQuery::SetConnection(TZConnection* c) { connection_ = c; }
void TZQuery::SetSQL(std::string_view text) { sql_ = text; }
TZParam& TZQuery::Params(int) { NotBuilt(); }
TZParam& TZQuery::ParamByName(std::string_view) { NotBuilt(); }
void TZQuery::Prepare() { NotBuilt(); }
// The query always reports itself unprepared, inactive, at its end and without fields.
bool TZQuery::Prepared() const { return false; }
bool TZQuery::HasResultColumns() { NotBuilt(); }
void TZQuery::ExecSQL() { NotBuilt(); }
void TZQuery::Open() { NotBuilt(); }
bool TZQuery::Active() const { return false; }
bool TZQuery::Eof() const { return true; }
void TZQuery::Next() { NotBuilt(); }
void TZQuery::Close() {}
int TZQuery::FieldCount() const { return 0; }
TField& TZQuery::Fields(int) { NotBuilt(); }
