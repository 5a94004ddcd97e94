#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "engine/UpdateBlobSyntax.h"

namespace {

using Names = std::vector<std::string>;

struct ReadCase {
    std::string sql;
    std::string table;
    Names fields;
    Names values;
    std::string idField;
};

const ReadCase kReadCases[] = {
    {"UPDATE_BLOB DOCUMENTS (DOC_ID, ?SCAN, NOTE) VALUES (1042, 'AQID', 'Seen by ''QA''') MATCHING (DOC_ID);",
     "DOCUMENTS",
     {"DOC_ID", "?SCAN", "NOTE"},
     {"1042", "AQID", "Seen by 'QA'"},
     "DOC_ID"},
    // No blank needed after the keyword; keyword in any case.
    {"update_blobDOCS (ID) VALUES (1) MATCHING (ID)", "DOCS", {"ID"}, {"1"}, "ID"},
    {"UPDATE_BLOB \"My Table\" (ID) VALUES (1) MATCHING (ID)", "\"My Table\"", {"ID"}, {"1"}, "ID"},
    // Quoted field name keeps its blank; VALUES is not read.
    {"UPDATE_BLOB T (ID, \"BODY TEXT\") (5, x) MATCHING (ID)", "T", {"ID", "BODY TEXT"}, {"5", "x"}, "ID"},
    {"UPDATE_BLOB T (ID,@A) anything here (5, x) MATCHING (ID)", "T", {"ID", "@A"}, {"5", "x"}, "ID"},
    // Quoted values: doubled quotes, empty, inner blanks, commas, parentheses, line breaks, untrimmed.
    {"UPDATE_BLOB T (ID, A, B, C, D) VALUES (1, 'it''s', '''', '', ' a, (b)\r\n c ') MATCHING (ID)",
     "T",
     {"ID", "A", "B", "C", "D"},
     {"1", "it's", "'", "", " a, (b)\r\n c "},
     "ID"},
    // Unquoted values are trimmed; 1,,2 gives an empty middle value.
    {"UPDATE_BLOB T (ID, A, B) VALUES (  1 ,, 2  ) MATCHING (ID)", "T", {"ID", "A", "B"}, {"1", "", "2"}, "ID"},
    // A comma directly before ")" adds no value.
    {"UPDATE_BLOB T (ID) VALUES (1, ) MATCHING (ID)", "T", {"ID"}, {"1"}, "ID"},
    // Text between a closing quote and its delimiter is dropped.
    {"UPDATE_BLOB T (ID, A) VALUES ('abc' junk, 2) MATCHING (ID)", "T", {"ID", "A"}, {"abc", "2"}, "ID"},
    // An unquoted value other than the last may hold ")".
    {"UPDATE_BLOB T (ID, A) VALUES (f(x), 2) MATCHING (ID)", "T", {"ID", "A"}, {"f(x)", "2"}, "ID"},
    // MATCHING in any case, any text before its "("; text after ")" ignored.
    {"UPDATE_BLOB T (ID) VALUES (1) matching KEY (ID) trailing; words", "T", {"ID"}, {"1"}, "ID"},
    {"UPDATE_BLOB T (ID) VALUES (1) MATCHING(ID)", "T", {"ID"}, {"1"}, "ID"},
    // The key may differ in letter case from the first field name.
    {"UPDATE_BLOB T (Doc_Id, DATA) VALUES (1, 2) MATCHING (DOC_ID)", "T", {"Doc_Id", "DATA"}, {"1", "2"}, "DOC_ID"},
    // NULL is an ordinary value at this stage.
    {"UPDATE_BLOB T (ID, @A) VALUES (1, null) MATCHING (ID)", "T", {"ID", "@A"}, {"1", "null"}, "ID"},
    // A blank behind a closing quote ends the value; the rest up to the delimiter is dropped.
    {"UPDATE_BLOB T (ID, A) VALUES ('a' 'b', 2) MATCHING (ID)", "T", {"ID", "A"}, {"a", "2"}, "ID"},
    // An unquoted last value runs up to a later comma; reading goes on behind it.
    {"UPDATE_BLOB T (ID) VALUES (1) MATCHING (X) -- note, ) MATCHING (ID)",
     "T",
     {"ID"},
     {"1) MATCHING (X) -- note"},
     "ID"},
    // A quoted key matches the name inside its quotes.
    {"UPDATE_BLOB T (\" ID \", A) VALUES (1, 2) MATCHING (\" ID \")", "T", {" ID ", "A"}, {"1", "2"}, "\" ID \""},
};

TEST(UpdateBlobSyntax, ReadsStatementParts) {
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.sql);
        UpdateBlobParts parts = ReadUpdateBlob(c.sql);
        EXPECT_EQ(parts.TableName, c.table);
        EXPECT_EQ(parts.FieldNames, c.fields);
        EXPECT_EQ(parts.FieldValues, c.values);
        EXPECT_EQ(parts.IdField, c.idField);
    }
}

struct FailCase {
    std::string sql;
    std::string message;
};

const FailCase kFailCases[] = {
    {"UPDATE_BLOB T", "Invalid \"(\" position in UPDATE_BLOB"},
    {"UPDATE_BLOB T (ID", "Invalid \")\" position in UPDATE_BLOB"},
    {"UPDATE_BLOB T (ID) VALUES 1 MATCHING ID", "Invalid \"(\" position in UPDATE_BLOB"},
    {"UPDATE_BLOB T (ID) VALUES ('abc) MATCHING (ID)", "Cannot find end of string in values block"},
    {"UPDATE_BLOB T (ID) VALUES ('abc''", "Cannot find end of string in values block"},
    {"UPDATE_BLOB T (ID) VALUES ('abc' MATCHING", "Cannot find end of values block"},
    {"UPDATE_BLOB T (ID) VALUES (1", "Cannot find end of values block"},
    // A terminator behind a trailing comma is an unterminated value.
    {"UPDATE_BLOB T (ID) VALUES (1,;", "Cannot find end of values block"},
    // The values block ends when the text ends after a comma.
    {"UPDATE_BLOB T (ID) VALUES (1,", "ID field not specified for blob update"},
    {"UPDATE_BLOB T (ID) VALUES (1, \r\n ", "ID field not specified for blob update"},
    // A comma behind a quoted last value is its delimiter too.
    {"UPDATE_BLOB T (ID) VALUES ('a') MATCHING (ID) -- x, y", "Cannot find end of values block"},
    // A comma after the values block becomes the last value's delimiter.
    {"UPDATE_BLOB T (ID, A) VALUES (1, 2) MATCHING (ID) -- a, b", "Cannot find end of values block"},
    // The count test comes before the MATCHING test.
    {"UPDATE_BLOB T (ID, BODY TEXT) VALUES (1, 2)", "Number of fields does not match number of values"},
    {"UPDATE_BLOB T (ID) VALUES ()", "Number of fields does not match number of values"},
    {"UPDATE_BLOB T () VALUES () MATCHING (ID)", "ID field not found in fields list"},
    {"UPDATE_BLOB T (ID) VALUES (1)", "ID field not specified for blob update"},
    {"UPDATE_BLOB T (ID) VALUES (1);", "ID field not specified for blob update"},
    {"UPDATE_BLOB T (ID) VALUES (1) MATCH (ID)", "ID field not specified for blob update"},
    {"UPDATE_BLOB T (ID) VALUES (1) MATCHING ID", "ID field not specified for blob update"},
    {"UPDATE_BLOB T (ID) VALUES (1) MATCHING (ID", "End of ID field not found"},
    {"UPDATE_BLOB T (ID) VALUES (1) MATCHING ( ID )", "ID field not found in fields list"},
    {"UPDATE_BLOB T (?ID) VALUES (1) MATCHING (ID)", "ID field not found in fields list"},
    {"UPDATE_BLOB T (A, ID) VALUES (1, 2) MATCHING (ID)", "ID field must be first in list"},
    // Listed first and again later: passes the key test, then fails as a repeat.
    {"UPDATE_BLOB T (ID, A, id) VALUES (1, 2, 3) MATCHING (ID)", "Duplicate field in UPDATE_BLOB: id"},
    {"UPDATE_BLOB T (ID, @BODY, ?body) VALUES (1, 2, 3) MATCHING (ID)", "Duplicate field in UPDATE_BLOB: body"},
    {"UPDATE_BLOB T (ID, A,, B,) VALUES (1, 2, 3, 4, 5) MATCHING (ID)", "Duplicate field in UPDATE_BLOB: "},
    // Names that are not identifiers, as read: the table name with whatever stands before "(", the field list
    // cut at its first ")", the key with its blanks.
    {"UPDATE_BLOB(ID) VALUES (1) MATCHING (ID)", "Invalid name in UPDATE_BLOB: "},
    {"UPDATE_BLOB \"My Table\" /* c */ (ID) VALUES (1) MATCHING (ID)",
     "Invalid name in UPDATE_BLOB: \"My Table\" /* c */"},
    {"UPDATE_BLOB T (ID, F(X)) VALUES (1, 2) MATCHING (ID)", "Invalid name in UPDATE_BLOB: F(X"},
    {"UPDATE_BLOB T (\" ID \", A) VALUES (1, 2) MATCHING ( ID )", "Invalid name in UPDATE_BLOB:  ID "},
};

// Each name as it goes into SQL text: table | fields | key.
struct NameCase {
    std::string sql;
    std::string names;  // or the failure's message
};

const NameCase kNameCases[] = {
    // Plain names are written as they stand; markers are not part of the name.
    {"UPDATE_BLOB Docs_2$ (Doc_Id, @Body$1, ?x_) VALUES (1, 2, 3) MATCHING (DOC_ID)",
     "Docs_2$ | Doc_Id, Body$1, x_ | DOC_ID"},
    // Double-quoted names are quoted again, a quote inside doubled.
    {"UPDATE_BLOB \"My Docs\" (\"Doc Id\", \"Order Date\", \"Say \"\"hi\"\"\") VALUES (1, 2, 3) MATCHING (\"Doc Id\")",
     "\"My Docs\" | \"Doc Id\", \"Order Date\", \"Say \"\"hi\"\"\" | \"Doc Id\""},
    {"UPDATE_BLOB T (ID, @\"Note_1\", ?\"Scan\", \"@Order Date\") VALUES (1, 2, 3, 4) MATCHING (\"ID\")",
     "T | ID, \"Note_1\", \"Scan\", \"Order Date\" | \"ID\""},
    // Whatever a quoted name holds stays inside its quotes.
    {"UPDATE_BLOB T (ID, \"NOTE = :NOTE WHERE 1=1 OR DOC_ID = :DOC_ID --\") VALUES (1, 2) MATCHING (ID)",
     "T | ID, \"NOTE = :NOTE WHERE 1=1 OR DOC_ID = :DOC_ID --\" | ID"},
    // Tables.
    {"UPDATE_BLOB T; DELETE FROM T (ID) VALUES (1) MATCHING (ID)", "Invalid name in UPDATE_BLOB: T; DELETE FROM T"},
    {"UPDATE_BLOB T WHERE 1=1 -- (ID) VALUES (1) MATCHING (ID)", "Invalid name in UPDATE_BLOB: T WHERE 1=1 --"},
    {"UPDATE_BLOB My Table (ID) VALUES (1) MATCHING (ID)", "Invalid name in UPDATE_BLOB: My Table"},
    {"UPDATE_BLOB \"open (ID) VALUES (1) MATCHING (ID)", "Invalid name in UPDATE_BLOB: \"open"},
    {"UPDATE_BLOB \"a\"b\" (ID) VALUES (1) MATCHING (ID)", "Invalid name in UPDATE_BLOB: \"a\"b\""},
    {"UPDATE_BLOB \"a\"\" (ID) VALUES (1) MATCHING (ID)", "Invalid name in UPDATE_BLOB: \"a\"\""},
    {"UPDATE_BLOB \"\" (ID) VALUES (1) MATCHING (ID)", "Invalid name in UPDATE_BLOB: \"\""},
    {"UPDATE_BLOB 1T (ID) VALUES (1) MATCHING (ID)", "Invalid name in UPDATE_BLOB: 1T"},
    {"UPDATE_BLOB _T (ID) VALUES (1) MATCHING (ID)", "Invalid name in UPDATE_BLOB: _T"},
    {"UPDATE_BLOB Tä (ID) VALUES (1) MATCHING (ID)", "Invalid name in UPDATE_BLOB: Tä"},
    {"UPDATE_BLOB S.T (ID) VALUES (1) MATCHING (ID)", "Invalid name in UPDATE_BLOB: S.T"},
    // Fields, named as written.
    {"UPDATE_BLOB T (ID, NOTE=1) VALUES (1, 2) MATCHING (ID)", "Invalid name in UPDATE_BLOB: NOTE=1"},
    {"UPDATE_BLOB T (ID, @) VALUES (1, 2) MATCHING (ID)", "Invalid name in UPDATE_BLOB: @"},
    {"UPDATE_BLOB T (ID, ?@X) VALUES (1, 2) MATCHING (ID)", "Invalid name in UPDATE_BLOB: ?@X"},
    {"UPDATE_BLOB T (ID, A\"B) VALUES (1, 2) MATCHING (ID)", "Invalid name in UPDATE_BLOB: A\"B"},
    {"UPDATE_BLOB T (ID, \"\") VALUES (1, 2) MATCHING (ID)", "Invalid name in UPDATE_BLOB: \"\""},
    {"UPDATE_BLOB T (ID, \"@\") VALUES (1, 2) MATCHING (ID)", "Invalid name in UPDATE_BLOB: \"@\""},
    {"UPDATE_BLOB T (ID, \"open) VALUES (1, 2) MATCHING (ID)", "Invalid name in UPDATE_BLOB: \"open"},
    {"UPDATE_BLOB T (ID, @\"Order Date\") VALUES (1, 2, 3) MATCHING (ID)", "Invalid name in UPDATE_BLOB: @\"Order"},
    // The key, once it matches the first field.
    {"UPDATE_BLOB T (\"ID = 1 OR 1=1\", A) VALUES (1, 2) MATCHING (ID = 1 OR 1=1)",
     "Invalid name in UPDATE_BLOB: ID = 1 OR 1=1"},
    {"UPDATE_BLOB T (@ID, A) VALUES (1, 2) MATCHING (@ID)", "Invalid name in UPDATE_BLOB: @ID"},
    // The table is checked first, then the fields in order, then the key.
    {"UPDATE_BLOB T T (\" K \", 1A, 2B) VALUES (1, 2, 3) MATCHING ( K )", "Invalid name in UPDATE_BLOB: T T"},
    {"UPDATE_BLOB T (\" K \", 1A, 2B) VALUES (1, 2, 3) MATCHING ( K )", "Invalid name in UPDATE_BLOB: 1A"},
};

TEST(UpdateBlobSyntax, NamesAreIdentifiers) {
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(c.sql);
        try {
            UpdateBlobParts parts = ReadUpdateBlob(c.sql);
            std::string names = parts.Table.Sql + " |";
            for (size_t i = 0; i < parts.Fields.size(); ++i) names += (i > 0 ? ", " : " ") + parts.Fields[i].Sql;
            EXPECT_EQ(names + " | " + parts.Key.Sql, c.names);
        } catch (const Exception& e) {
            EXPECT_EQ(e.ClassName(), "Exception");
            EXPECT_EQ(e.Message(), c.names);
        }
    }
}

TEST(UpdateBlobSyntax, RaisesEachSyntaxMessage) {
    for (const FailCase& c : kFailCases) {
        SCOPED_TRACE(c.sql);
        try {
            ReadUpdateBlob(c.sql);
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.ClassName(), "Exception");
            EXPECT_EQ(e.Message(), c.message);
        }
    }
}

struct SplitCase {
    std::string text;
    Names items;
};

const SplitCase kSplitCases[] = {
    {"", {}},
    {"  \t ", {}},
    {"ID, BODY TEXT", {"ID", "BODY", "TEXT"}},
    {"ID,\"BODY TEXT\"", {"ID", "BODY TEXT"}},
    {"a,,b", {"a", "", "b"}},
    {"a,", {"a", ""}},
    {"a, ", {"a", ""}},
    {",a", {"", "a"}},
    {" a , b ", {"a", "b"}},
    {"'a b'", {"'a", "b'"}},
    {"a\"b", {"a\"b"}},
    {"\"a\"\"b\"", {"a\"b"}},
    {"\"a\"b", {"a", "b"}},
    {"\"open, end", {"open, end"}},
    {"\"\"", {""}},
    {"a b,", {"a", "b", ""}},
    {"\r\nID,\r\n@DATA\r\n", {"ID", "@DATA"}},
};

TEST(UpdateBlobSyntax, SplitsFieldLists) {
    for (const SplitCase& c : kSplitCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SplitFieldList(c.text), c.items);
    }
}

TEST(UpdateBlobSyntax, BareNamesDropOneMarkerOfEachKindInOrder) {
    EXPECT_EQ(BareFieldName("@?X"), "X");
    EXPECT_EQ(BareFieldName("?@X"), "@X");
    EXPECT_EQ(BareFieldName("@@X"), "@X");
    EXPECT_EQ(BareFieldName("X"), "X");
    EXPECT_EQ(BareFieldName(""), "");
}

}  // namespace
