// UPDATE_BLOB into every column type, with each marker, inserting and updating
// a row that is not the first of the table: the key row holds exactly the
// value as the server converts it (or the statement fails and writes nothing),
// and every other row and field stays as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "db/ZConnection.h"
#include "db/ZQuery.h"
#include "engine/UpdateBlob.h"
#include "support/Base64Text.h"
#include "support/TestDatabase.h"

namespace {

using Row = std::vector<std::string>;

const char* const kTable =
    "CREATE TABLE ALLTYPES (ID INTEGER NOT NULL PRIMARY KEY, SI SMALLINT, I INTEGER, BI BIGINT, N92 NUMERIC(9,2),"
    " N184 NUMERIC(18,4), F FLOAT, DP DOUBLE PRECISION, D DATE, TM TIME, TS TIMESTAMP, B BOOLEAN, C CHAR(10),"
    " V VARCHAR(20), TB BLOB SUB_TYPE TEXT, BB BLOB SUB_TYPE BINARY, TAIL VARCHAR(10))";

// Rows 0, 1, 5 and 9, every field set and different from row to row.
std::string baselineRow(int n) {
    const std::string k = std::to_string(n);
    return "INSERT INTO ALLTYPES VALUES (" + k + ", " + k + ", " + k + ", " + k + ", " + k + ".25, " + k + ".5, " + k +
           ".5, " + k + ".75, DATE '2000-01-01' + " + k + ", TIME '00:00:00' + " + k +
           ", TIMESTAMP '2000-01-01 00:00:00' + " + k + ", " + (n % 2 == 1 ? "TRUE" : "FALSE") + ", 'old " + k +
           "', 'old " + k + "', 'old " + k + "', 'old " + k + "', 'old " + k + "')";
}

struct Case {
    const char* markers;  // of "@", "?" and "-" (no marker)
    const char* column;
    const char* value;  // as a "?" field gets it: Base64-coded by the test
    // Read back; for a failure "!", the exception's class, ": " and a line of its message.
    const char* expected;
};

// As with CAST(x'...' AS BLOB SUB_TYPE BINARY), the server turns each byte of a
// binary blob that is not ASCII into "." in a text column.
const Case kCases[] = {
    {"@?-", "SI", "-12", "-12"},
    {"@?-", "I", "42", "42"},
    {"@?-", "BI", "9007199254740993", "9007199254740993"},
    {"@?-", "N92", "1.25", "1.25"},
    {"@?-", "N184", "-3.1416", "-3.1416"},
    {"@?-", "F", "1.5", "1.5"},
    {"@?-", "DP", "2.5", "2.5"},
    {"@?-", "D", "01.02.2003", "2003-02-01"},
    {"@?-", "TM", "10:20:30", "10:20:30"},
    {"@?-", "TS", "2003-02-01 10:20:30", "2003-02-01 10:20:30"},
    {"@?-", "B", "true", "TRUE"},
    {"@-", "C", "Grüße", "Grüße     "},
    {"?", "C", "Grüße", "Gr....e   "},
    {"@-", "V", "NEW FOR 5 ü", "NEW FOR 5 ü"},
    {"?", "V", "NEW FOR 5 ü", "NEW FOR 5 .."},
    {"@?-", "TB", "Grüße", "Grüße"},
    {"@?-", "BB", "bin", "62696E"},  // OCTETS text reads as hexadecimal
    // What the server cannot convert fails the statement.
    {"@?", "I", "4x", "!EZDatabaseError: conversion error from string \"4x\""},
    {"-", "I", "4x", "!EConvertError: \"4x\" is an invalid integer"},
    {"-", "SI", "1.5", "!EConvertError: \"1.5\" is an invalid integer"},
    {"@?", "SI", "40000", "!EZDatabaseError: numeric value is out of range"},
    {"@?-", "N92", "30000000", "!EZDatabaseError: numeric value is out of range"},
    {"@?", "D", "31.02.2003", "!EZDatabaseError: conversion error from string \"31.02.2003\""},
    {"-", "D", "31.02.2003", "!EConvertError: Invalid date"},
    {"@?-", "B", "maybe", "!EZDatabaseError: conversion error from string \"maybe\""},
    {"@?-", "V", "123456789012345678901", "!EZDatabaseError: string right truncation"},
    {"?", "TB", "\xFF", "!EZDatabaseError: Malformed string"},
};

class UpdateBlobColumnTypes : public ::testing::TestWithParam<DbKind> {
protected:
    void SetUp() override {
        database_.Exec(kTable);
        for (int n : {0, 1, 5, 9}) database_.Exec(baselineRow(n));
        connection_ = database_.Connect();
        query_.SetConnection(connection_.get());
        reader_.SetConnection(connection_.get());
        connection_->StartTransaction();
        baseline_ = table();
        for (int i = 0; i < reader_.FieldCount(); ++i) columns_.push_back(reader_.Fields(i).FieldName());
        connection_->Rollback();
    }

    // Every row, in key order, each field as text; the blobs are read as text
    // by the server, which saves a round trip for each of them.
    std::vector<Row> table() {
        reader_.SetSQL(
            "SELECT ID, SI, I, BI, N92, N184, F, DP, D, TM, TS, B, C, V, CAST(TB AS VARCHAR(40)) AS TB,"
            " CAST(BB AS VARCHAR(40) CHARACTER SET OCTETS) AS BB, TAIL FROM ALLTYPES ORDER BY ID");
        reader_.Open();
        std::vector<Row> rows;
        for (; !reader_.Eof(); reader_.Next()) {
            Row row;
            for (int i = 0; i < reader_.FieldCount(); ++i)
                row.push_back(reader_.Fields(i).IsNull() ? "NULL" : reader_.Fields(i).AsString());
            rows.push_back(std::move(row));
        }
        return rows;
    }

    size_t columnIndex(const std::string& name) const {
        return static_cast<size_t>(std::find(columns_.begin(), columns_.end(), name) - columns_.begin());
    }

    // The table after writing `value` into `column` of row `key`, with TAIL set too.
    std::vector<Row> expectedTable(int key, const std::string& column, const std::string& value) const {
        std::vector<Row> rows = baseline_;
        auto at = std::find_if(rows.begin(), rows.end(), [&](const Row& row) { return std::stoi(row[0]) >= key; });
        if (at == rows.end() || (*at)[0] != std::to_string(key)) {
            Row inserted(columns_.size(), "NULL");
            inserted[0] = std::to_string(key);
            at = rows.insert(at, inserted);
        }
        (*at)[columnIndex(column)] = value;
        (*at)[columnIndex("TAIL")] = "tail";
        return rows;
    }

    // Runs the statement in a transaction of its own, reads the table back and
    // rolls back. A failure comes back as "!Class: message".
    std::string run(const std::string& sql, std::vector<Row>& after) {
        connection_->StartTransaction();
        std::string outcome;
        try {
            ExecuteUpdateBlob(sql, query_);
        } catch (const Exception& e) {
            outcome = "!" + std::string(e.ClassName()) + ": " + e.Message();
        }
        after = table();
        reader_.Close();
        connection_->Rollback();
        return outcome;
    }

    TestDatabase database_{GetParam()};
    std::unique_ptr<TZConnection> connection_;
    TZQuery query_;
    TZQuery reader_;
    Row columns_;
    std::vector<Row> baseline_;
};

TEST_P(UpdateBlobColumnTypes, KeyRowHoldsTheConvertedValueAndNothingElseChanges) {
    for (const Case& c : kCases) {
        for (const char* marker = c.markers; *marker != '\0'; ++marker) {
            const std::string prefix = *marker == '-' ? "" : std::string(1, *marker);
            const std::string value = *marker == '?' ? EncodeBase64(c.value) : c.value;
            for (int key : {5, 7}) {  // an existing row after others, then a new one between them
                const std::string sql = "UPDATE_BLOB ALLTYPES (ID, " + prefix + c.column + ", TAIL) VALUES (" +
                                        std::to_string(key) + ", '" + value + "', 'tail') MATCHING (ID);";
                SCOPED_TRACE(sql);
                std::vector<Row> after;
                const std::string outcome = run(sql, after);
                const std::string expected = c.expected;
                if (expected.starts_with("!")) {
                    const size_t colon = expected.find(": ");
                    EXPECT_TRUE(outcome.starts_with(expected.substr(0, colon + 2)) &&
                                outcome.find(expected.substr(colon + 2)) != std::string::npos)
                        << outcome;
                    EXPECT_EQ(after, baseline_);
                } else {
                    EXPECT_EQ(outcome, "");
                    EXPECT_EQ(after, expectedTable(key, c.column, expected));
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Firebird, UpdateBlobColumnTypes, ::testing::Values(DbKind::Embedded, DbKind::Server),
                         [](const auto& info) { return std::string(DbKindName(info.param)); });

}  // namespace
