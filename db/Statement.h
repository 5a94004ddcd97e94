#pragma once
// One prepared statement of a TZQuery: its handle, its input and output
// layouts, and the open result with the current row.

#include <firebird/Interface.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/FieldType.h"
#include "db/Handle.h"
#include "db/Transaction.h"

class TZParam;
class TField;

namespace vesk::db {

class Attachment;
class Field;

class Statement {
public:
    // Prepares `serverText` (already in the connection's character set).
    Statement(Attachment& attachment, std::string_view serverText);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // False once the attachment has gone (closed, dropped).
    bool alive() const { return attachment_ != nullptr; }
    bool hasResultColumns() const { return !fields_.empty(); }
    unsigned inputCount() const { return inputCount_; }

    // One entry per input position; nullptr is sent as NULL.
    using Inputs = std::vector<const TZParam*>;
    // Runs as a command; a result it may produce is not read.
    void execute(const Inputs& inputs);
    // Runs as a query and stands on the first row.
    void open(const Inputs& inputs);

    bool active() const { return active_; }
    bool eof() const { return eof_; }
    void next();
    void close();

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    TField& field(int index);

    // Told by the attachment.
    void transactionEnding(Firebird::ITransaction* transaction, bool stillAlive) noexcept;
    void attachmentEnding() noexcept;

    // For fields: the current row and what reading it needs.
    const unsigned char* row() const { return row_.data(); }
    Attachment& attachment() const;
    Firebird::ITransaction* rowTransaction() const { return rowTransaction_; }

private:
    void prepare(std::string_view serverText);
    Firebird::ITransaction* transactionForRun();
    void finishOwnTransaction(bool success);
    std::vector<unsigned char> buildInput(const Inputs& inputs, Firebird::ITransaction* transaction,
                                          Handle<Firebird::IMessageMetadata>& metadata);
    void closeCursorQuietly() noexcept;
    // No cursor and no current row from here on.
    void forgetCursor() noexcept;
    void afterExecute(Firebird::ITransaction* passed, Firebird::ITransaction* left);

    // One run's start: a cursor open before its first row, or, for a
    // statement without one, done, its outputs in row_.
    struct Run {
        Handle<Firebird::IResultSet> cursor;
        Firebird::ITransaction* transaction = nullptr;  // the run's, or what the server left of it
    };
    Run start(Firebird::ITransaction* transaction, const Inputs& inputs);

    Attachment* attachment_;
    Handle<Firebird::IStatement> statement_;
    Handle<Firebird::IMessageMetadata> inMeta_;
    Handle<Firebird::IMessageMetadata> outMeta_;
    unsigned inputCount_ = 0;
    bool hasCursor_ = false;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<unsigned char> row_;

    Handle<Firebird::IResultSet> cursor_;
    TransactionHandle ownTransaction_;  // only while run outside the connection's transaction
    Firebird::ITransaction* rowTransaction_ = nullptr;
    bool active_ = false;
    bool eof_ = true;
};

}  // namespace vesk::db
