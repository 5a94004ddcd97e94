#include "engine/UpdateBlob.h"

#include <map>

#include "common/Exceptions.h"
#include "common/TextCase.h"
#include "db/ZQuery.h"
#include "engine/Base64.h"
#include "engine/UpdateBlobSyntax.h"
#include "engine/ValueConversion.h"

namespace {

// Column name, exactly as the database reports it, to its type.
using FieldTypeMap = std::map<std::string, TFieldType>;

TFieldType lookUpType(const FieldTypeMap& fieldTypes, const std::string& name) {
    auto it = fieldTypes.find(name);
    return it == fieldTypes.end() ? ftUnknown : it->second;
}

// The statement's own texts always need their ":" markers as parameters,
// whatever an earlier statement switched.
void setQueryText(TZQuery& query, const std::string& text) {
    query.SetParamCheck(true);
    query.SetSQL(text);
}

void bindTyped(TZParam& param, const std::string& value, TFieldType type) {
    if (IsLargeIntType(type)) {
        param.SetAsLargeInt(StrToInt64(value));
    } else if (IsIntegerType(type)) {
        param.SetAsInteger(StrToInt(value));
    } else if (IsDateType(type)) {
        param.SetAsDateTime(ParseDateValue(value));
    } else if (IsDateTimeType(type)) {
        param.SetAsDateTime(ParseDateTimeValue(value));
    } else {
        param.SetAsString(value);
    }
}

// The parameter marker of a field: its name when plain, else one made from its
// place, which no plain name can equal (it starts with "_").
std::string markerName(const SqlName& name, size_t position) {
    return name.Quoted ? "_" + std::to_string(position) : name.Column;
}

void bindValue(TZParam& param, const std::string& fieldName, const SqlName& column, const std::string& value,
               const FieldTypeMap& fieldTypes) {
    if (SameText(value, "NULL")) {
        param.Clear();
    } else if (fieldName.starts_with('@')) {
        // The value itself is the text; no file is read.
        param.LoadTextFromBytes(value, 65001);
    } else if (fieldName.starts_with('?')) {
        std::optional<std::string> bytes = DecodeBase64(value);
        if (!bytes) throw EConvertError("Invalid Base64 value for field " + BareFieldName(fieldName));
        param.LoadBinaryFromBytes(std::move(*bytes));
    } else {
        bindTyped(param, value, lookUpType(fieldTypes, column.Column));
    }
}

// Runs the existence query; fills the type map with every column of the
// table and tells whether the keyed row exists.
bool lookUpRow(TZQuery& query, const UpdateBlobParts& parts, FieldTypeMap& fieldTypes) {
    setQueryText(query, "select * from " + parts.Table.Sql + " where " + parts.Key.Sql + " = :ID");
    const std::string& key = parts.FieldValues[0];
    // A key whose name holds ID must read as an integer, but it is looked up
    // as written: in a text column 007 must find 007, not 7 (a miss would
    // insert a second row). The server converts the text for a number column.
    if (UpperCase(parts.IdField).find("ID") != std::string::npos) StrToInt64(key);
    query.Params(0).SetAsString(key);
    query.Open();
    bool exists = !query.Eof();
    for (int i = 0; i < query.FieldCount(); ++i) {
        TField& field = query.Fields(i);
        if (!fieldTypes.emplace(field.FieldName(), field.DataType()).second)
            throw EListError("Duplicate column in result: " + field.FieldName());
    }
    query.Close();
    return exists;
}

void insertRow(TZQuery& query, const UpdateBlobParts& parts, const FieldTypeMap& fieldTypes) {
    std::string names, markers;
    for (size_t i = 0; i < parts.Fields.size(); ++i) {
        if (i > 0) {
            names += ",";
            markers += ",";
        }
        names += parts.Fields[i].Sql;
        markers += ":" + markerName(parts.Fields[i], i);
    }
    setQueryText(query, "insert into " + parts.Table.Sql + "(" + names + ") values (" + markers + ")");
    query.Prepare();
    for (size_t i = 0; i < parts.Fields.size(); ++i)
        bindValue(query.Params(static_cast<int>(i)), parts.FieldNames[i], parts.Fields[i], parts.FieldValues[i],
                  fieldTypes);
    query.ExecSQL();
}

void updateRow(TZQuery& query, const UpdateBlobParts& parts, const FieldTypeMap& fieldTypes) {
    std::string assignments;
    for (size_t i = 1; i < parts.Fields.size(); ++i) {
        if (i > 1) assignments += ",";
        assignments += parts.Fields[i].Sql + " = :" + markerName(parts.Fields[i], i);
    }
    const std::string keyMarker = markerName(parts.Key, 0);
    setQueryText(query,
                 "update " + parts.Table.Sql + " set " + assignments + " where " + parts.Key.Sql + " = :" + keyMarker);
    query.Prepare();
    for (size_t i = 1; i < parts.Fields.size(); ++i)
        bindValue(query.Params(static_cast<int>(i - 1)), parts.FieldNames[i], parts.Fields[i], parts.FieldValues[i],
                  fieldTypes);
    TZParam& key = query.ParamByName(keyMarker);
    const std::string& keyValue = parts.FieldValues[0];
    if (SameText(keyValue, "NULL"))
        key.Clear();
    else
        bindTyped(key, keyValue, lookUpType(fieldTypes, parts.Key.Column));
    query.ExecSQL();
}

}  // namespace

void ExecuteUpdateBlob(std::string_view sql, TZQuery& query) {
    UpdateBlobParts parts = ReadUpdateBlob(sql);
    FieldTypeMap fieldTypes;
    if (!lookUpRow(query, parts, fieldTypes)) {
        insertRow(query, parts, fieldTypes);
    } else if (parts.FieldNames.size() > 1) {
        updateRow(query, parts, fieldTypes);
    }
    // An existing row and a list of the key alone: nothing to change.
}
