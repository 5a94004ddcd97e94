#pragma once
// Reading an UPDATE_BLOB statement text into its parts. Nothing here touches
// the database; every syntax failure raises Exception with its own message.

#include <string>
#include <string_view>
#include <vector>

// A table or column name of the statement, checked to be an identifier: a
// plain name (a letter, then letters, digits, "_" and "$") or a double-quoted
// one ("" for a quote inside).
struct SqlName {
    std::string Sql;     // as it goes into SQL text: a plain name as written, a quoted one quoted again
    std::string Column;  // the name its column type is looked up by: a quoted name without its quotes
    bool Quoted = false;
};

struct UpdateBlobParts {
    std::string TableName;
    // Names as written, markers ("@" text blob, "?" Base64 binary blob) kept.
    std::vector<std::string> FieldNames;
    // Values in statement order, quotes removed; NULL is still plain text here.
    std::vector<std::string> FieldValues;
    // The key field exactly as written after MATCHING; equals FieldNames[0]
    // without regard to letter case (written in double quotes: the name inside them).
    std::string IdField;
    // The same names, checked: the table, each field without its marker, the key.
    SqlName Table;
    std::vector<SqlName> Fields;
    SqlName Key;
};

// Every name that would go into SQL text is checked; anything but an
// identifier raises Exception "Invalid name in UPDATE_BLOB: " + the name.
UpdateBlobParts ReadUpdateBlob(std::string_view sql);

// A field list split as a comma-delimited list with double-quote quoting,
// where a blank separates names as a comma does.
std::vector<std::string> SplitFieldList(std::string_view text);

// The name with one leading "@" and then one leading "?" removed.
std::string BareFieldName(std::string_view name);
