/*
 * Prepares one statement text on an attachment, keeps its input and output descriptions, and runs
 * it either as a command or as a query whose current row lives in row_. Each run first picks a
 * transaction: the connection's when it has one, otherwise one owned by the statement, started at
 * preparing or at the first run, committed when the run or its cursor ends and rolled back when
 * either fails. start() builds the input message through buildInput(), then either opens a cursor
 * or executes once with the outputs written straight into row_. open() and execute() both close an
 * earlier result first. The attachment calls transactionEnding() and attachmentEnding() so that
 * the statement drops its cursor and handles when what they depend on ends.
 */
#include "db/Statement.h"

#include <cstring>

#include "common/Exceptions.h"
#include "common/TextCase.h"
#include "db/Attachment.h"
#include "db/Charset.h"
#include "db/Field.h"
#include "db/ValueFormat.h"
#include "db/ZQuery.h"

namespace vesk::db {

namespace {

// Largest piece handed to one putSegment call in buildInput; longer content is split, e.g. 150000
// bytes go as 65535, 65535 and 18930.
constexpr unsigned kMaxSegment = 65535;
// Firebird character set ids.
constexpr unsigned kOctets = 1;
// Default set for a text blob's content; it is changed only for a text blob parameter that the
// server describes with its own set.
constexpr unsigned kUtf8 = 4;

// Copies the value's bytes with memcpy, so p need not be aligned for T inside a message buffer.
template <typename T>
void store(unsigned char* p, T value) {
    std::memcpy(p, &value, sizeof value);
}

// Collects the layout of column i from a message description; the single check() at the end raises
// EZDatabaseError if the calls failed.
ColumnLayout layoutOf(Status& status, Firebird::IMessageMetadata* meta, unsigned i) {
    ColumnLayout c;
    // The lowest bit of the reported type is cleared, so sqlType compares equal to the SQL_
    // constants that buildInput tests.
    c.sqlType = meta->getType(&status, i) & ~1u;
    c.subType = meta->getSubType(&status, i);
    c.scale = meta->getScale(&status, i);
    c.length = meta->getLength(&status, i);
    c.charset = meta->getCharSet(&status, i) & 0xFF;  // the low byte is the set, the rest its collation
    c.offset = meta->getOffset(&status, i);
    c.nullOffset = meta->getNullOffset(&status, i);
    status.check();
    return c;
}

// Duplicate names (without regard to letter case) become "%s_%d" with the
// lowest free number from 1.
std::string uniqueName(const std::string& name, const std::vector<std::unique_ptr<Field>>& earlier) {
    auto taken = [&](const std::string& candidate) {
        for (const auto& field : earlier)
            if (SameText(field->FieldName(), candidate)) return true;
        return false;
    };
    if (!taken(name)) return name;
    // Example: with ID and Id_1 already present, a third "id" tries id_1, which SameText matches
    // to Id_1, and then returns id_2.
    for (int n = 1;; ++n) {
        std::string candidate = name + "_" + std::to_string(n);
        if (!taken(candidate)) return candidate;
    }
}

}  // namespace

Statement::Statement(Attachment& attachment, std::string_view serverText) : attachment_(&attachment) {
    Status& status = attachment.status();
    // Preparing needs a transaction; outside the connection's, the statement
    // opens its own and uses it for its first run too.
    if (!attachment.inTransaction()) ownTransaction_ = startTransaction(status, attachment.get());
    try {
        prepare(serverText);
    } catch (...) {
        // The transaction started above is rolled back before the exception leaves; inside the
        // connection's transaction ownTransaction_ is empty and rollbackQuietly returns at once.
        rollbackQuietly(status, ownTransaction_);
        throw;
    }
    // Enrolled only after preparing succeeded, so a failed constructor leaves nothing registered
    // with the attachment.
    attachment.enroll(this);
}

void Statement::prepare(std::string_view serverText) {
    Attachment& attachment = *attachment_;
    Status& status = attachment.status();
    // The same choice the constructor made: the connection's transaction if one is open, otherwise
    // the statement's own.
    Firebird::ITransaction* transaction = attachment.inTransaction() ? attachment.transaction() : ownTransaction_.get();
    statement_.reset(attachment.get()->prepare(&status, transaction, static_cast<unsigned>(serverText.size()),
                                               sqlTextPointer(serverText), 3,
                                               Firebird::IStatement::PREPARE_PREFETCH_METADATA));
    status.check();
    // Decides in start() between openCursor and a single execute.
    hasCursor_ = (statement_->getFlags(&status) & Firebird::IStatement::FLAG_HAS_CURSOR) != 0;
    inMeta_.reset(statement_->getInputMetadata(&status));
    status.check();
    outMeta_.reset(statement_->getOutputMetadata(&status));
    status.check();
    inputCount_ = inMeta_->getCount(&status);
    const unsigned outputs = outMeta_->getCount(&status);
    status.check();
    // row_ spans the whole zero-filled output message; it is both the fetch buffer of a cursor and
    // the output buffer of execute.
    row_.assign(outMeta_->getMessageLength(&status), 0);
    status.check();
    for (unsigned i = 0; i < outputs; ++i) {
        ColumnLayout layout = layoutOf(status, outMeta_.get(), i);
        // The alias, or the underlying field name when there is none.
        std::string name = outMeta_->getAlias(&status, i);
        if (name.empty()) name = outMeta_->getField(&status, i);
        status.check();
        // Names are converted to UTF-8 before uniqueName compares them with the earlier fields.
        name = attachment.converter().toUtf8(name);
        fields_.push_back(std::make_unique<Field>(*this, uniqueName(name, fields_), layout));
    }
}

// Releases everything through attachmentEnding(), which does nothing when the attachment already
// ended the statement.
Statement::~Statement() { attachmentEnding(); }

Attachment& Statement::attachment() const {
    // attachmentEnding() sets attachment_ to null, so every later use of the statement ends here.
    if (attachment_ == nullptr) throw EZDatabaseError("Connection is not opened yet");
    return *attachment_;
}

TField& Statement::field(int index) {
    // Example: with three fields, index 3 and index -1 both throw.
    if (index < 0 || index >= fieldCount())
        throw EListError("List index (" + std::to_string(index) + ") out of bounds");
    return *fields_[static_cast<size_t>(index)];
}

// Inside the connection's transaction, an own transaction left from preparing is committed first
// and the connection's is used; outside it, the own one is reused or a new one is started.
Firebird::ITransaction* Statement::transactionForRun() {
    Attachment& att = attachment();
    if (att.inTransaction()) {
        finishOwnTransaction(true);
        return att.transaction();
    }
    if (ownTransaction_) return ownTransaction_.get();
    // Outside the connection's transaction a run commits on its own.
    ownTransaction_ = startTransaction(att.status(), att.get());
    return ownTransaction_.get();
}

// A commit failure throws from commitTransaction; a rollback here never throws. Nothing happens
// when there is no own transaction.
void Statement::finishOwnTransaction(bool success) {
    if (!ownTransaction_) return;
    if (success)
        commitTransaction(attachment().status(), ownTransaction_);
    else
        rollbackQuietly(attachment().status(), ownTransaction_);
}

// left is what execute returned; a null value means the statement itself ended the transaction
// passed in.
void Statement::afterExecute(Firebird::ITransaction* passed, Firebird::ITransaction* left) {
    // The own transaction is marked consumed, as after a commit; a connection transaction is
    // reported to the attachment instead.
    if (left != nullptr) return;
    // A COMMIT or ROLLBACK run by the server used up the transaction.
    if (ownTransaction_.get() == passed)
        ownTransaction_.consumed();
    else
        attachment().transactionEndedByServer(passed);
}

// inMeta and inBuffer are locals that stay alive until openCursor or execute has returned; inMeta
// may differ from inMeta_ after buildInput.
Statement::Run Statement::start(Firebird::ITransaction* transaction, const Inputs& inputs) {
    Status& status = attachment().status();
    Handle<Firebird::IMessageMetadata> inMeta;
    std::vector<unsigned char> inBuffer = buildInput(inputs, transaction, inMeta);
    Run run;
    if (hasCursor_) {
        run.cursor.reset(
            statement_->openCursor(&status, transaction, inMeta.get(), inBuffer.data(), outMeta_.get(), 0));
        status.check();
        // A cursor run keeps its transaction, which becomes rowTransaction_ in open().
        run.transaction = transaction;
        return run;
    }
    // Without a cursor the outputs are written straight into row_ and the run is already complete.
    run.transaction =
        statement_->execute(&status, transaction, inMeta.get(), inBuffer.data(), outMeta_.get(), row_.data());
    status.check();
    afterExecute(transaction, run.transaction);
    return run;
}

void Statement::execute(const Inputs& inputs) {
    // Ends any earlier result, committing an own transaction it held, before a new transaction is
    // chosen.
    close();
    Firebird::ITransaction* transaction = transactionForRun();
    try {
        Run run = start(transaction, inputs);
        if (run.cursor) {
            // The rows are not wanted, but a selectable block does its work only
            // as they are fetched: run it to its end.
            Status& status = attachment().status();
            // Every row is fetched and discarded; check() after the loop reports a fetch that
            // stopped on an error rather than on the end.
            while (run.cursor->fetchNext(&status, row_.data()) == Firebird::IStatus::RESULT_OK) {
            }
            status.check();
            run.cursor->close(&status);
            status.check();
            // The cursor was closed explicitly, so its handle is marked consumed.
            run.cursor.consumed();
        }
    } catch (...) {
        // Any failure rolls back an own transaction; success commits it. In the connection's
        // transaction both calls do nothing.
        finishOwnTransaction(false);
        throw;
    }
    finishOwnTransaction(true);
}

void Statement::open(const Inputs& inputs) {
    close();
    // A statement with no result columns is still run, committing an own transaction, and only
    // then is the error thrown.
    if (fields_.empty()) {
        execute(inputs);
        throw EZDatabaseError("Cannot retrieve Resultset data");
    }
    Firebird::ITransaction* transaction = transactionForRun();
    try {
        Run run = start(transaction, inputs);
        cursor_ = std::move(run.cursor);
        // rowTransaction_ is what transactionEnding() matches to decide whether this result is
        // affected.
        rowTransaction_ = run.transaction;
        active_ = true;
        eof_ = false;
        // Without a cursor (EXECUTE PROCEDURE, RETURNING) the outputs are the one row.
        if (cursor_) next();
    } catch (...) {
        // A half-opened result is dropped and its own transaction rolled back before the exception
        // leaves.
        closeCursorQuietly();
        finishOwnTransaction(false);
        throw;
    }
}

void Statement::next() {
    // Does nothing on an inactive or finished result. Without a cursor the outputs from execute
    // were the only row, so moving past them reaches the end.
    if (!active_ || eof_) return;
    if (!cursor_) {
        eof_ = true;
        return;
    }
    Status& status = attachment().status();
    const int result = cursor_->fetchNext(&status, row_.data());
    status.check();
    // Only RESULT_NO_DATA ends the result; an error has already thrown in check().
    if (result == Firebird::IStatus::RESULT_NO_DATA) eof_ = true;
}

// On success the cursor is closed and an own transaction committed; on a failed close the
// statement is still made inactive, the own transaction rolled back and the error thrown.
void Statement::close() {
    if (!active_) return;  // an own transaction kept from preparing serves the next run
    if (cursor_) {
        Status& status = attachment().status();
        cursor_->close(&status);
        if (status.failed()) {
            // The cursor cannot be used again: the statement is closed all the same.
            try {
                // raise() turns the recorded failure into EZDatabaseError so that clean-up can run
                // in the catch block before it is rethrown.
                status.raise();
            } catch (...) {
                forgetCursor();
                finishOwnTransaction(false);
                throw;
            }
        }
        cursor_.consumed();
    }
    forgetCursor();
    finishOwnTransaction(true);
}

// For clean-up paths: a failed close is cleared from the status and the handle is then reset
// without being marked consumed.
void Statement::closeCursorQuietly() noexcept {
    if (cursor_ && attachment_ != nullptr) {
        Status& status = attachment_->status();
        cursor_->close(&status);
        if (status.failed())
            status.clear();
        else
            cursor_.consumed();
    }
    forgetCursor();
}

void Statement::forgetCursor() noexcept {
    cursor_.reset();
    active_ = false;
    eof_ = true;
    rowTransaction_ = nullptr;
}

// Only the transaction the current result came from matters; a live one gets its cursor closed, a
// gone one just makes the statement forget it.
void Statement::transactionEnding(Firebird::ITransaction* transaction, bool stillAlive) noexcept {
    if (rowTransaction_ != transaction) return;
    if (stillAlive)
        closeCursorQuietly();
    else
        forgetCursor();  // the transaction is gone and took the cursor with it
}

// Ends the statement in order (cursor, own transaction, statement handle) and withdraws it; the
// null check makes a second call do nothing.
void Statement::attachmentEnding() noexcept {
    if (attachment_ == nullptr) return;
    closeCursorQuietly();
    Status& status = attachment_->status();
    rollbackQuietly(status, ownTransaction_);
    if (statement_) {
        statement_->free(&status);
        if (status.failed())
            status.clear();
        else
            statement_.consumed();
        statement_.reset();
    }
    attachment_->withdraw(this);
    attachment_ = nullptr;
}

// Works in two passes: the first describes each input as the type its value is sent in through a
// metadata builder, the second fills a buffer laid out by that description and creates blobs in
// transaction for blob values. metadata receives the description that is passed along with the
// buffer.
std::vector<unsigned char> Statement::buildInput(const Inputs& inputs, Firebird::ITransaction* transaction,
                                                 Handle<Firebird::IMessageMetadata>& metadata) {
    // Without inputs the buffer is empty and metadata stays unset.
    if (inputCount_ == 0) return {};
    Attachment& att = attachment();
    Status& status = att.status();

    // What each input is sent as; the server converts it to the parameter's type.
    struct Slot {
        ColumnLayout target;
        const TZParam* param;
        std::string_view bytes;  // text, or blob content
        std::string converted;   // the text in the connection's set, when it differs
        bool asBlob = false;
        bool textBlob = false;
        unsigned textSet = kUtf8;  // the character set a text blob's content is sent in
    };
    std::vector<Slot> slots(inputCount_);
    Handle<Firebird::IMetadataBuilder> builder(inMeta_->getBuilder(&status));
    status.check();
    // Every field of a changed description is set: a length, scale or character
    // set left from the server's description would shift the message layout or
    // change how the value is read.
    auto describe = [&](unsigned i, unsigned type, unsigned length, int subType, unsigned charset) {
        builder->setType(&status, i, type);
        builder->setLength(&status, i, length);
        builder->setScale(&status, i, 0);
        builder->setSubType(&status, i, subType);
        builder->setCharSet(&status, i, charset);
    };
    for (unsigned i = 0; i < inputCount_; ++i) {
        Slot& slot = slots[i];
        slot.target = layoutOf(status, inMeta_.get(), i);
        // A "?" written in the text itself has no value to send; NULL would
        // silently change what the statement stores.
        if (i >= inputs.size())
            throw EZDatabaseError("Parameter " + std::to_string(i + 1) + " of the statement has no value");
        slot.param = inputs[i];
        const TZParam* p = slot.param;
        // A nullptr entry is treated exactly like a parameter holding NULL.
        const TZParam::Kind kind = p != nullptr ? p->ValueKind() : TZParam::Kind::Null;
        const bool targetBlob = slot.target.sqlType == SQL_BLOB;
        switch (kind) {
            // NULL keeps the server's description; its null indicator is set in the second pass.
            case TZParam::Kind::Null: break;
            case TZParam::Kind::Text:
                // Text for a blob parameter is sent as a text blob.
                if (targetBlob) {
                    slot.asBlob = slot.textBlob = true;
                    slot.bytes = p->Bytes();
                } else {
                    // slot.converted holds the converted text, so slot.bytes stays valid until the
                    // second pass.
                    const bool octets = slot.target.charset == kOctets;
                    slot.bytes =
                        octets ? std::string_view(p->Bytes()) : att.converter().fromUtf8(p->Bytes(), slot.converted);
                    // The limit applies to the byte count after conversion.
                    if (slot.bytes.size() > 32765)
                        throw EZDatabaseError("The text for parameter " + std::to_string(i + 1) +
                                              " is longer than 32765 bytes");
                    // Described as VARYING with the exact byte length of this value, in the set it
                    // was converted to.
                    describe(i, SQL_VARYING, static_cast<unsigned>(slot.bytes.size()), 0,
                             octets ? kOctets : att.converter().info().id);
                }
                break;
            case TZParam::Kind::Int32:
            // Both integer kinds are sent as 64-bit values.
            case TZParam::Kind::Int64: describe(i, SQL_INT64, sizeof(int64_t), 0, 0); break;
            case TZParam::Kind::DateTime:
                // A date or time target gets its own type; any other target gets a timestamp of
                // two 32-bit words.
                if (slot.target.sqlType == SQL_TYPE_DATE || slot.target.sqlType == SQL_TYPE_TIME)
                    describe(i, slot.target.sqlType, sizeof(int32_t), 0, 0);
                else
                    describe(i, SQL_TIMESTAMP, 2 * sizeof(int32_t), 0, 0);
                break;
            case TZParam::Kind::TextBlob:
            case TZParam::Kind::BinaryBlob:
                slot.asBlob = true;
                slot.textBlob = kind == TZParam::Kind::TextBlob;
                slot.bytes = p->Bytes();
                break;
        }
        if (slot.asBlob) {
            // Text goes in the character set the server describes for a text blob
            // parameter, anywhere else in UTF-8; the server converts the blob to
            // the parameter's type as it converts CAST(... AS BLOB ...).
            if (slot.textBlob && targetBlob && slot.target.subType == 1) slot.textSet = slot.target.charset;
            describe(i, SQL_BLOB, sizeof(ISC_QUAD), slot.textBlob ? 1 : 0, slot.textBlob ? slot.textSet : 0);
        }
        status.check();
    }
    // The built description covers every input; those not changed above keep the server's layout.
    metadata.reset(builder->getMetadata(&status));
    status.check();
    // Zero-filled, so each null indicator starts at 0 and only NULL inputs get -1 written.
    std::vector<unsigned char> buffer(metadata->getMessageLength(&status), 0);
    status.check();

    for (unsigned i = 0; i < inputCount_; ++i) {
        Slot& slot = slots[i];
        const unsigned offset = metadata->getOffset(&status, i);
        const unsigned nullOffset = metadata->getNullOffset(&status, i);
        status.check();
        unsigned char* p = buffer.data() + offset;
        const TZParam::Kind kind = slot.param != nullptr ? slot.param->ValueKind() : TZParam::Kind::Null;
        if (kind == TZParam::Kind::Null) {
            store<int16_t>(buffer.data() + nullOffset, -1);
            continue;
        }
        if (slot.asBlob) {
            // The content as given, or one of its conversions.
            std::string_view content = slot.bytes;
            std::string converted, inSet;
            // A text blob whose code page is not 65001 is converted to UTF-8 first; an unknown
            // code page throws.
            if (kind == TZParam::Kind::TextBlob && slot.param->CodePage() != 65001) {
                const CharsetInfo* source = charsetByCodePage(slot.param->CodePage());
                if (source == nullptr)
                    throw EZDatabaseError("Code page " + std::to_string(slot.param->CodePage()) + " is not supported");
                converted = Converter(source->name).toUtf8(content);
                content = converted;
            }
            // Blob segments are taken as they are: text goes in the set it is described in.
            if (slot.textBlob && slot.textSet != kUtf8) {
                const CharsetInfo* info = charsetById(slot.textSet);
                if (info != nullptr && info->iconvName != nullptr)
                    content = Converter(info->name).fromUtf8(content, inSet);
            }
            ISC_QUAD id{};
            // The blob is created in the run's transaction, and the id it receives is what the
            // message carries.
            Handle<Firebird::IBlob> blob(att.get()->createBlob(&status, transaction, &id, 0, nullptr));
            status.check();
            for (size_t at = 0; at < content.size(); at += kMaxSegment) {
                const size_t piece = std::min<size_t>(kMaxSegment, content.size() - at);
                blob->putSegment(&status, static_cast<unsigned>(piece), content.data() + at);
                status.check();
            }
            blob->close(&status);
            status.check();
            blob.consumed();
            store(p, id);
            continue;
        }
        switch (kind) {
            case TZParam::Kind::Text:
                // VARYING layout: a 2-byte length, then the bytes; the described length equals the
                // byte count, so they fit.
                store<uint16_t>(p, static_cast<uint16_t>(slot.bytes.size()));
                std::memcpy(p + 2, slot.bytes.data(), slot.bytes.size());
                break;
            case TZParam::Kind::Int32:
            case TZParam::Kind::Int64: store<int64_t>(p, slot.param->IntValue()); break;
            case TZParam::Kind::DateTime: {
                const TDateTime value = slot.param->DateTimeValue();
                // A date stores days, a time its time part, and a timestamp the date at p and the
                // time at p + 4.
                if (slot.target.sqlType == SQL_TYPE_DATE)
                    store<int32_t>(p, toIscDate(value));
                else if (slot.target.sqlType == SQL_TYPE_TIME)
                    store<uint32_t>(p, toIscTime(value));
                else {
                    store<int32_t>(p, toIscDate(value));
                    store<uint32_t>(p + 4, toIscTime(value));
                }
                break;
            }
            // NULL and blob kinds have already been handled above.
            default: break;
        }
    }
    return buffer;
}

}  // namespace vesk::db
