#pragma once
// The UPDATE_BLOB statement: one row of a table inserted or updated by a key
// field, with values that may be long texts ("@" fields) or Base64-coded
// binary data ("?" fields).

#include <string_view>

class TZQuery;

// Reads the statement text and writes the row through the query, inside the
// transaction open on the query's connection. Raises on every failure.
void ExecuteUpdateBlob(std::string_view sql, TZQuery& query);
