#pragma once
// A statement on a TZConnection: SQL text with ":name" parameters, execution
// as a command or as a query with a result to walk row by row.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/DateTime.h"
#include "db/FieldType.h"

class TZConnection;

namespace vesk::db {
class Statement;  // the prepared statement and its result, hidden from callers
}

// One parameter value; what it holds is sent when the query runs. Unbound
// parameters are sent as NULL. Text is converted to the column's type by the
// server.
class TZParam {
public:
    explicit TZParam(std::string name);

    const std::string& Name() const { return name_; }

    void Clear();  // to NULL
    void SetAsString(std::string value);
    void SetAsInteger(int32_t value);
    void SetAsLargeInt(int64_t value);
    // Sent as the column's date, time or timestamp.
    void SetAsDateTime(TDateTime value);
    // A text blob from bytes in the given code page (65001: UTF-8).
    void LoadTextFromBytes(std::string bytes, int codePage);
    // A binary blob from bytes.
    void LoadBinaryFromBytes(std::string bytes);

    enum class Kind { Null, Text, Int32, Int64, DateTime, TextBlob, BinaryBlob };
    Kind ValueKind() const { return kind_; }
    const std::string& Bytes() const { return bytes_; }
    int64_t IntValue() const { return int_; }
    TDateTime DateTimeValue() const { return dateTime_; }
    int CodePage() const { return codePage_; }

private:
    std::string name_;
    Kind kind_ = Kind::Null;
    std::string bytes_;
    int64_t int_ = 0;
    TDateTime dateTime_ = 0;
    int codePage_ = 0;
};

// One column of the current result.
class TField {
public:
    virtual ~TField() = default;
    virtual const std::string& FieldName() const = 0;
    virtual TFieldType DataType() const = 0;
    virtual bool IsNull() const = 0;
    // The value as text, formed only when asked.
    virtual std::string AsString() const = 0;
};

class TZQuery {
public:
    TZQuery();
    ~TZQuery();
    TZQuery(const TZQuery&) = delete;
    TZQuery& operator=(const TZQuery&) = delete;

    void SetConnection(TZConnection* connection);
    TZConnection* Connection() const { return connection_; }

    // True when created. While on, SetSQL makes one parameter per distinct
    // ":name" outside quotes and comments (names compared without regard to
    // letter case, in order of first appearance); they reach the server as "?".
    bool ParamCheck() const { return paramCheck_; }
    void SetParamCheck(bool value) { paramCheck_ = value; }

    // Replaces the text, of which the query keeps a copy; closes an open
    // result and forgets the prepared statement.
    void SetSQL(std::string_view text);
    // The same without the copy, for big texts: the caller keeps the text
    // alive and unchanged until the query is given another one or goes. A
    // text that lies inside the query's own copy (taken from SQL()) is copied.
    void SetSQLView(std::string_view text);
    std::string_view SQL() const { return sql_; }

    int ParamCount() const { return static_cast<int>(params_.size()); }
    // Raises EListError "List index (%d) out of bounds" outside the list.
    TZParam& Params(int index);
    // Raises EZDatabaseError naming the parameter when there is none.
    TZParam& ParamByName(std::string_view name);
    // The name of the parameter at a position, as its first marker writes it;
    // raises as Params does.
    const std::string& ParamName(int index) const;

    void Prepare();
    bool Prepared() const;
    // Whether the (prepared) text yields result columns; prepares when needed.
    bool HasResultColumns();

    // Runs the text as a command; a result it may produce is not read.
    void ExecSQL();

    // Runs the text as a query and stands on its first row. A text without
    // result columns is run by the server and then raises
    // EZDatabaseError "Cannot retrieve Resultset data".
    void Open();
    bool Active() const;
    bool Eof() const;
    void Next();
    void Close();

    int FieldCount() const;
    TField& Fields(int index);

private:
    // Raises EListError "List index (%d) out of bounds" outside the parameter list.
    void checkParamIndex(int index) const;
    bool insideOwnCopy(std::string_view text) const;
    // Makes text (ownSql_ or the caller's) the query's text and reads its parameters.
    void takeText(std::string_view text);

    TZConnection* connection_ = nullptr;
    bool paramCheck_ = true;
    std::string ownSql_;          // the text, when the query keeps a copy
    std::string_view sql_;        // the text: ownSql_ or the caller's
    std::string markedSql_;       // sql_ with markers turned into "?", when it has any
    std::string_view serverSql_;  // what the server gets: sql_ or markedSql_
    std::vector<TZParam> params_;
    std::vector<int> markerParams_;  // for each "?" in serverSql_, its index in params_
    std::unique_ptr<vesk::db::Statement> statement_;
};
