#pragma once
// Reading an UPDATE_BLOB statement text into its parts. Nothing here touches
// the database; every syntax failure raises Exception with its own message.

#include <string>
#include <string_view>
#include <vector>

struct UpdateBlobParts {
    std::string TableName;
    // Names as written, markers ("@" text blob, "?" Base64 binary blob) kept.
    std::vector<std::string> FieldNames;
    // Values in statement order, quotes removed; NULL is still plain text here.
    std::vector<std::string> FieldValues;
    // The key field exactly as written after MATCHING; equals FieldNames[0]
    // without regard to letter case.
    std::string IdField;
};

UpdateBlobParts ReadUpdateBlob(std::string_view sql);

// A field list split as a comma-delimited list with double-quote quoting,
// where a blank separates names as a comma does.
std::vector<std::string> SplitFieldList(std::string_view text);

// The name with one leading "@" and then one leading "?" removed.
std::string BareFieldName(std::string_view name);
