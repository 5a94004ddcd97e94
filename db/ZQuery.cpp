/*
 * Keeps a query's SQL text, the parameters found in it, and a prepared Statement that is built
 * only when needed. takeText discards the statement and rebuilds params_ and markerParams_ from
 * the ":name" markers. Prepare sends serverSql_, converted from UTF-8, to the connection's
 * attachment, and ExecSQL and Open bind one TZParam to each "?" through markerParams_. Changing
 * the connection or the text resets statement_, so the next run prepares again. Each TZParam
 * setter sets kind_ and the field that goes with it, and readers choose the field by kind_.
 */
#include "db/ZQuery.h"

#include <functional>

#include "common/Exceptions.h"
#include "common/TextCase.h"
#include "db/Attachment.h"
#include "db/ParamScan.h"
#include "db/Statement.h"
#include "db/ZConnection.h"

TZParam::TZParam(std::string name) : name_(std::move(name)) {}

// Only bytes_ is emptied; int_, dateTime_ and codePage_ keep their old values, which kind_ Null
// makes irrelevant.
void TZParam::Clear() {
    kind_ = Kind::Null;
    bytes_.clear();
}
void TZParam::SetAsString(std::string value) {
    kind_ = Kind::Text;
    bytes_ = std::move(value);
}
void TZParam::SetAsInteger(int32_t value) {
    kind_ = Kind::Int32;
    int_ = value;
}
void TZParam::SetAsLargeInt(int64_t value) {
    kind_ = Kind::Int64;
    int_ = value;
}
void TZParam::SetAsDateTime(TDateTime value) {
    kind_ = Kind::DateTime;
    dateTime_ = value;
}
void TZParam::LoadTextFromBytes(std::string bytes, int codePage) {
    kind_ = Kind::TextBlob;
    bytes_ = std::move(bytes);
    codePage_ = codePage;
}
void TZParam::LoadBinaryFromBytes(std::string bytes) {
    kind_ = Kind::BinaryBlob;
    bytes_ = std::move(bytes);
}

TZQuery::TZQuery() = default;
TZQuery::~TZQuery() = default;

void TZQuery::SetConnection(TZConnection* connection) {
    // Setting the same connection again keeps the prepared statement. A different connection, or
    // nullptr, drops it, because it was built on the old connection's attachment.
    if (connection == connection_) return;
    statement_.reset();
    connection_ = connection;
}

void TZQuery::SetSQL(std::string_view text) {
    // The new copy is complete before the old one goes: text may lie inside it.
    std::string copy(text);
    ownSql_ = std::move(copy);
    takeText(ownSql_);
}

void TZQuery::SetSQLView(std::string_view text) {
    // Only the query keeps its own copy alive: a text inside it is copied.
    if (insideOwnCopy(text)) {
        SetSQL(text);
        return;
    }
    // Assigning an empty string frees the old copy. sql_ does not point into it, because a text
    // inside it was handled by the branch above.
    ownSql_ = std::string();
    takeText(text);
}

// std::less gives a total order over pointers, which raw "<" does not promise for unrelated
// arrays. The text counts as inside when it starts at or after ownSql_.data() and ends at or
// before its end. For example, a view of characters 7 to 8 of "select 1" is inside.
bool TZQuery::insideOwnCopy(std::string_view text) const {
    const std::less<const char*> before;
    const char* begin = ownSql_.data();
    return !before(text.data(), begin) && !before(begin + ownSql_.size(), text.data() + text.size());
}

void TZQuery::takeText(std::string_view text) {
    // The old statement was prepared from the previous serverSql_, so it must go before the text
    // changes.
    statement_.reset();
    sql_ = text;
    params_.clear();
    markerParams_.clear();
    // markedSql_ is cleared so that serverSql_ never views a stale marked text. Without markers,
    // serverSql_ views sql_ itself.
    markedSql_ = std::string();
    serverSql_ = sql_;
    // With ParamCheck off, ":name" reaches the server unchanged and the query has no parameters.
    if (!paramCheck_) return;
    const std::vector<vesk::db::ParamMarker> markers = vesk::db::findParamMarkers(sql_);
    if (markers.empty()) return;
    markedSql_ = vesk::db::serverTextOf(sql_, markers);
    serverSql_ = markedSql_;
    // For example, "a = :X or b = :x or c = :y" gives params_ [X, y] and markerParams_ [0, 0, 1].
    // The first two "?" share one parameter, which keeps its first spelling. Names in params_ are
    // distinct under SameText, so at most one index matches.
    for (const auto& marker : markers) {
        const std::string_view name = marker.nameIn(sql_);
        int found = -1;
        for (size_t i = 0; i < params_.size(); ++i)
            if (SameText(params_[i].Name(), name)) found = static_cast<int>(i);
        if (found < 0) {
            found = static_cast<int>(params_.size());
            params_.emplace_back(std::string(name));
        }
        markerParams_.push_back(found);
    }
}

void TZQuery::checkParamIndex(int index) const {
    // The upper bound is ParamCount(), so an empty list rejects every index, 0 included.
    if (index < 0 || index >= ParamCount())
        throw EListError("List index (" + std::to_string(index) + ") out of bounds");
}

TZParam& TZQuery::Params(int index) {
    checkParamIndex(index);
    return params_[static_cast<size_t>(index)];
}

const std::string& TZQuery::ParamName(int index) const {
    checkParamIndex(index);
    return params_[static_cast<size_t>(index)].Name();
}

TZParam& TZQuery::ParamByName(std::string_view name) {
    for (auto& param : params_)
        if (SameText(param.Name(), name)) return param;
    throw EZDatabaseError("Parameter \"" + std::string(name) + "\" not found");
}

namespace {

vesk::db::Attachment& attachmentOf(TZConnection* connection) {
    if (connection == nullptr) throw EZDatabaseError("Database connection is not assigned");
    return connection->Handle();
}

}  // namespace

void TZQuery::Prepare() {
    if (Prepared()) return;
    // A statement that is no longer alive still sits in statement_ when Prepared() is false, so it
    // is destroyed before a new one is built.
    statement_.reset();
    vesk::db::Attachment& attachment = attachmentOf(connection_);
    std::string converted;
    // converted must outlive the Statement constructor call, because the converted view may point
    // into it.
    statement_ =
        std::make_unique<vesk::db::Statement>(attachment, attachment.converter().fromUtf8(serverSql_, converted));
}

bool TZQuery::Prepared() const { return statement_ != nullptr && statement_->alive(); }

bool TZQuery::HasResultColumns() {
    Prepare();
    return statement_->hasResultColumns();
}

namespace {

vesk::db::Statement::Inputs inputsOf(const std::vector<TZParam>& params, const std::vector<int>& markers) {
    vesk::db::Statement::Inputs inputs;
    inputs.reserve(markers.size());
    for (int index : markers) inputs.push_back(&params[static_cast<size_t>(index)]);
    return inputs;
}

}  // namespace

void TZQuery::ExecSQL() {
    // A prepared statement runs again with the parameters' current values and is not prepared
    // again.
    if (Prepared()) {
        statement_->execute(inputsOf(params_, markerParams_));
        return;
    }
    vesk::db::Attachment& attachment = attachmentOf(connection_);
    // If executeInConnection returns false, control falls through to prepare and execute as in the
    // bound case.
    if (markerParams_.empty()) {
        // Nothing to bind: one round trip, no prepare.
        statement_.reset();
        std::string converted;
        if (attachment.executeInConnection(attachment.converter().fromUtf8(serverSql_, converted))) return;
    }
    Prepare();
    // The inputs are pointers into params_, one per marker: [0, 0, 1] gives params_[0],
    // params_[0], params_[1]. They stay valid because params_ changes size only when the text
    // changes.
    statement_->execute(inputsOf(params_, markerParams_));
}

void TZQuery::Open() {
    Prepare();
    statement_->open(inputsOf(params_, markerParams_));
}

bool TZQuery::Active() const { return Prepared() && statement_->active(); }

// An inactive query reports Eof, so a loop "while (!Eof())" ends at once when no result is open.
bool TZQuery::Eof() const { return !Active() || statement_->eof(); }

void TZQuery::Next() {
    if (Active()) statement_->next();
}

void TZQuery::Close() {
    if (Prepared()) statement_->close();
}

int TZQuery::FieldCount() const { return Prepared() ? statement_->fieldCount() : 0; }

TField& TZQuery::Fields(int index) {
    // Without a prepared statement, any index raises the same list error that an out-of-range
    // index does.
    if (!Prepared()) throw EListError("List index (" + std::to_string(index) + ") out of bounds");
    return statement_->field(index);
}
