#pragma once
// A result column of a Statement: its layout in the row buffer and the text
// form of its current value.

#include <string>

#include "db/FieldType.h"
#include "db/ZQuery.h"

namespace vesk::db {

class Statement;

struct ColumnLayout {
    unsigned sqlType = 0;  // without the nullable bit
    int subType = 0;
    int scale = 0;
    unsigned length = 0;   // bytes
    unsigned charset = 0;  // Firebird character set id
    unsigned offset = 0;
    unsigned nullOffset = 0;
};

// The TFieldType of a column layout.
TFieldType fieldTypeOf(const ColumnLayout& column);

class Field final : public TField {
public:
    Field(const Statement& statement, std::string name, const ColumnLayout& layout);

    const std::string& FieldName() const override { return name_; }
    TFieldType DataType() const override { return type_; }
    bool IsNull() const override;
    std::string AsString() const override;

private:
    std::string text(std::string_view bytes) const;
    std::string readBlob() const;

    const Statement& statement_;
    std::string name_;
    ColumnLayout column_;
    TFieldType type_;
};

}  // namespace vesk::db
