/*
 * Runs UPDATE_BLOB statements against a real database, once embedded and once on a server, and
 * checks three things: the rows stored, the last SQL text held by the query object, and the class
 * and message of each failure. SetUp creates three tables and a connection that query_ runs on.
 * updateBlob wraps each statement in a transaction that commits on success and rolls back on any
 * exception, and failure turns an Exception into "Class: message". Rows are read back through the
 * test database helper rather than through query_, so query_.SQL() still shows the statement the
 * engine last prepared.
 */
#include <gtest/gtest.h>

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

// DOCUMENTS has a BIGINT key whose name holds ID, a binary blob SCAN, a short text column and a
// UTF8 text blob. TYPED has no primary key and covers integer, date and timestamp binding. CODES
// has a key whose name holds no ID, so it is compared as text.
const char* const kSchema[] = {
    ("CREATE TABLE DOCUMENTS (DOC_ID BIGINT NOT NULL PRIMARY KEY, SCAN BLOB SUB_TYPE 0, NOTE VARCHAR(100),"
     " BODY BLOB SUB_TYPE TEXT CHARACTER SET UTF8)"),
    "CREATE TABLE TYPED (ID INTEGER, I INTEGER, S SMALLINT, B BIGINT, D DATE, TS TIMESTAMP, V VARCHAR(20))",
    "CREATE TABLE CODES (CODE VARCHAR(10), TXT VARCHAR(20))",
};

// Dates and timestamps in the server's own text form.
const char* const kTypedRow = "select ID, I, S, B, cast(D as varchar(10)), cast(TS as varchar(24)), V from TYPED";

// Binary blobs read back as hexadecimal text.
std::string hex(const std::string& bytes) {
    // Each byte becomes two upper-case hex digits, high nibble first: byte 255 gives "FF" and byte
    // 1 gives "01", matching how the server prints SCAN.
    static const char* digits = "0123456789ABCDEF";
    std::string text;
    // Taking each byte as unsigned char keeps bytes above 127 from going negative, so c >> 4 stays
    // in 0..15 and indexes digits correctly.
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Parameterised by database kind, so every test below runs on both an embedded database and a
// server.
class UpdateBlobDatabase : public ::testing::TestWithParam<DbKind> {
protected:
    void SetUp() override {
        // The schema goes in through database_.Exec before connection_ is opened, so it does not
        // depend on query_.
        for (const char* ddl : kSchema) database_.Exec(ddl);
        connection_ = database_.Connect();
        // query_ is the one object every UPDATE_BLOB runs through; tests read its SQL() afterwards
        // to see whether an insert, an update or the existence select was prepared last.
        query_.SetConnection(connection_.get());
    }

    // The statement as the engine runs it: inside a transaction, which is
    // committed on success and rolled back on failure.
    void updateBlob(const std::string& sql) {
        // A transaction is started only when none is open, so a caller's open transaction is
        // reused; either way it is ended below.
        if (!connection_->InTransaction()) connection_->StartTransaction();
        try {
            ExecuteUpdateBlob(sql, query_);
        } catch (...) {
            connection_->Rollback();
            throw;
        }
        connection_->Commit();
    }

    // Failure of the statement: the exception's class name and message.
    std::string failure(const std::string& sql) {
        // Returns "no failure" when the statement succeeds, which no expected message equals;
        // exceptions not derived from Exception are not caught here and reach the test.
        try {
            updateBlob(sql);
        } catch (const Exception& e) {
            return std::string(e.ClassName()) + ": " + e.Message();
        }
        return "no failure";
    }

    // Plain SQL on the test database, bypassing UPDATE_BLOB and query_, for creating tables,
    // seeding rows and clearing them between cases.
    void run(const std::string& sql) { database_.Exec(sql); }

    // Each row's values joined by " | ".
    std::vector<std::string> rows(const std::string& sql) {
        std::vector<std::string> result;
        for (const auto& row : database_.Rows(sql)) {
            std::string text;
            // Example: the fields 1042, 010203 and Seen by 'QA' become "1042 | 010203 | Seen by
            // 'QA'"; the expectations below read a null field as the text NULL.
            for (size_t i = 0; i < row.size(); ++i) text += (i > 0 ? " | " : "") + row[i];
            result.push_back(text);
        }
        return result;
    }

    TestDatabase database_{GetParam()};
    std::unique_ptr<TZConnection> connection_;
    TZQuery query_;
};

using Rows = std::vector<std::string>;

// A missing key makes the engine prepare an insert, and the same key again makes it prepare an
// update with the key moved into the where clause. The ? marker never reaches the column name, and
// the doubled quotes in the value are stored as single quotes.
TEST_P(UpdateBlobDatabase, InsertsThenUpdatesTheSameKey) {
    updateBlob(
        "UPDATE_BLOB DOCUMENTS (DOC_ID, ?SCAN, NOTE) VALUES (1042, 'AQID', 'Seen by ''QA''') MATCHING (DOC_ID);");
    EXPECT_EQ(query_.SQL(), "insert into DOCUMENTS(DOC_ID,SCAN,NOTE) values (:DOC_ID,:SCAN,:NOTE)");
    EXPECT_EQ(rows("select DOC_ID, SCAN, NOTE from DOCUMENTS"), Rows{"1042 | 010203 | Seen by 'QA'"});

    updateBlob("UPDATE_BLOB DOCUMENTS (DOC_ID, ?SCAN, NOTE) VALUES (1042, 'BAUG', 'again') MATCHING (DOC_ID);");
    EXPECT_EQ(query_.SQL(), "update DOCUMENTS set SCAN = :SCAN,NOTE = :NOTE where DOC_ID = :DOC_ID");
    EXPECT_EQ(rows("select DOC_ID, SCAN, NOTE from DOCUMENTS"), Rows{"1042 | 040506 | again"});
}

TEST_P(UpdateBlobDatabase, StoresLargeTextAndBinaryBlobsByteForByte) {
    std::string text;
    while (text.size() <= 70000) text += "Grüße, 世界 🌍 ñ€ ";
    std::string binary;
    while (binary.size() <= 70000) {
        for (int i = 0; i < 256; ++i) binary.push_back(static_cast<char>(i));
    }
    // Base64 broken into lines, as a script would carry it.
    std::string coded = EncodeBase64(binary);
    // Inserts CRLF after every 76 coded characters: each insertion adds 2 characters, so the
    // breaks land at 76, 154, 232 and so on. The engine must skip these breaks while decoding, or
    // the byte counts below differ.
    for (size_t pos = 76; pos < coded.size(); pos += 78) coded.insert(pos, "\r\n");

    updateBlob("UPDATE_BLOB DOCUMENTS (DOC_ID, @BODY, ?SCAN) VALUES (1, '" + text + "', '" + coded +
               "') MATCHING (DOC_ID)");
    // octet_length counts bytes, so a dropped, added or recoded byte in either blob shows up here
    // even before the contents are compared.
    EXPECT_EQ(rows("select octet_length(BODY), octet_length(SCAN) from DOCUMENTS"),
              Rows{std::to_string(text.size()) + " | " + std::to_string(binary.size())});
    // Compared whole, not printed: the texts are large.
    EXPECT_TRUE(rows("select BODY from DOCUMENTS") == Rows{text});
    EXPECT_TRUE(rows("select SCAN from DOCUMENTS") == Rows{hex(binary)});

    // The same key again replaces both blobs.
    updateBlob("UPDATE_BLOB DOCUMENTS (DOC_ID, @BODY, ?SCAN) VALUES (1, '', '') MATCHING (DOC_ID)");
    // Empty values on an existing key give zero-length blobs rather than NULL, since octet_length
    // of NULL would read back as NULL.
    EXPECT_EQ(rows("select octet_length(BODY), octet_length(SCAN) from DOCUMENTS"), Rows{"0 | 0"});
}

TEST_P(UpdateBlobDatabase, NullInAnyLetterCaseInEveryKindOfField) {
    updateBlob("UPDATE_BLOB DOCUMENTS (DOC_ID, @BODY, ?SCAN, NOTE) VALUES (7, 'x', 'AQID', 'y') MATCHING (DOC_ID)");
    // NULL in any letter case clears a text blob, a Base64 blob and a plain column alike; for
    // ?SCAN the text NuLl is taken as null instead of being decoded as Base64.
    updateBlob("UPDATE_BLOB DOCUMENTS (DOC_ID, @BODY, ?SCAN, NOTE) VALUES (7, null, 'NuLl', NULL) MATCHING (DOC_ID)");
    EXPECT_EQ(rows("select DOC_ID, BODY, SCAN, NOTE from DOCUMENTS"), Rows{"7 | NULL | NULL | NULL"});
    // In TYPED, the quoted 'null' for the date column is a null too, so quoting does not keep the
    // text from being read as null.
    updateBlob(
        "UPDATE_BLOB TYPED (ID, I, S, B, D, TS, V) VALUES (1, null, NULL, Null, 'null', nULL, NULL) MATCHING (ID)");
    EXPECT_EQ(rows(kTypedRow), Rows{"1 | NULL | NULL | NULL | NULL | NULL | NULL"});
}

// An outcome starting with E is read as the failure text; any other outcome is the stored row as
// kTypedRow prints it.
struct TypedCase {
    std::string values;   // for the fields (ID, I, S, B, D, TS, V)
    std::string outcome;  // the stored row, or the failure
};

// Values are bound by column type. Integers must fit their column: 2147483648 fails for INTEGER,
// while -9223372036854775808 fits BIGINT, and a leading + is accepted. Dates take dd.mm.yyyy or
// yyyy-mm-dd, timestamps take either with hours and minutes, and fractions of seconds or slashes
// are refused with an EConvertError.
TEST_P(UpdateBlobDatabase, BindsValuesByColumnType) {
    const TypedCase cases[] = {
        {"1, -2147483648, -32768, 9007199254740993, '31.12.2024', '2024-12-31 10:20:30', '007'",
         "1 | -2147483648 | -32768 | 9007199254740993 | 2024-12-31 | 2024-12-31 10:20:30.0000 | 007"},
        {"1, +5, 7, -9223372036854775808, '2024-02-29', '29.02.2024 23:59', 'x'",
         "1 | 5 | 7 | -9223372036854775808 | 2024-02-29 | 2024-02-29 23:59:00.0000 | x"},
        // A time alone lands on day zero.
        {"1, 2, 3, 4, '2024-12-31', '10:20', ''", "1 | 2 | 3 | 4 | 2024-12-31 | 1899-12-30 10:20:00.0000 | "},
        {"1, x, 3, 4, '2024-12-31', '2024-12-31', ''", "EConvertError: \"x\" is an invalid integer"},
        {"1, 2147483648, 3, 4, '2024-12-31', '2024-12-31', ''", "EConvertError: \"2147483648\" is an invalid integer"},
        {"1, 2, 3, 1.5, '2024-12-31', '2024-12-31', ''", "EConvertError: \"1.5\" is an invalid integer"},
        {"1, 2, 3, 4, '31.02.2024', '2024-12-31', ''", "EConvertError: Invalid date"},
        {"1, 2, 3, 4, '2024-12-31 10:00', '2024-12-31', ''",
         "EConvertError: \"2024-12-31 10:00\" is not a valid date format"},
        {"1, 2, 3, 4, '31/12/2024', '2024-12-31', ''", "EConvertError: \"31/12/2024\" is not a valid date format"},
        {"1, 2, 3, 4, '2024-12-31', '2024-12-31 10:20:30.5', ''",
         "EConvertError: \"2024-12-31 10:20:30.5\" is not a valid date format"},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.values);
        // TYPED has no key, so it is emptied before each case; that way each case inserts exactly
        // one row, and the count check means this case wrote nothing.
        run("DELETE FROM TYPED");
        std::string sql = "UPDATE_BLOB TYPED (ID, I, S, B, D, TS, V) VALUES (" + c.values + ") MATCHING (ID)";
        // For a failure, the zero count shows the conversion error stopped the insert.
        if (c.outcome.starts_with("E")) {
            EXPECT_EQ(failure(sql), c.outcome);
            EXPECT_EQ(rows("select count(*) from TYPED"), Rows{"0"});
        } else {
            updateBlob(sql);
            EXPECT_EQ(rows(kTypedRow), Rows{c.outcome});
        }
    }
}

TEST_P(UpdateBlobDatabase, KeyFieldRules) {
    // A key whose name holds ID is converted to a 64-bit integer before any query.
    EXPECT_EQ(failure("UPDATE_BLOB DOCUMENTS (DOC_ID, NOTE) VALUES (abc, 'x') MATCHING (DOC_ID)"),
              "EConvertError: \"abc\" is an invalid integer");
    // NULL gets no special treatment for a key whose name holds ID; it fails the integer
    // conversion like any other text.
    EXPECT_EQ(failure("UPDATE_BLOB DOCUMENTS (DOC_ID, NOTE) VALUES (NULL, 'x') MATCHING (DOC_ID)"),
              "EConvertError: \"NULL\" is an invalid integer");
    // CODES has no GUID column, yet the failure is the conversion, not a database error.
    EXPECT_EQ(failure("UPDATE_BLOB CODES (GUID) VALUES ('g') MATCHING (GUID)"),
              "EConvertError: \"g\" is an invalid integer");

    // Any other key is compared as text.
    updateBlob("UPDATE_BLOB CODES (CODE, TXT) VALUES ('abc', 'one') MATCHING (CODE)");
    // The same text key a second time updates the existing row, leaving one row holding two.
    updateBlob("UPDATE_BLOB CODES (CODE, TXT) VALUES ('abc', 'two') MATCHING (CODE)");
    EXPECT_EQ(rows("select CODE, TXT from CODES"), Rows{"abc | two"});

    // The key alone: inserts a missing row; an existing row stays as it is and no update is sent.
    updateBlob("UPDATE_BLOB CODES (CODE) VALUES ('k') MATCHING (CODE)");
    // With only the key listed, the insert names CODE alone and TXT stays null.
    EXPECT_EQ(query_.SQL(), "insert into CODES(CODE) values (:CODE)");
    updateBlob("UPDATE_BLOB CODES (CODE) VALUES ('k') MATCHING (CODE)");
    // For an existing key with nothing else to write, the last SQL is the existence select, whose
    // parameter is named ID whatever the key column is called.
    EXPECT_EQ(query_.SQL(), "select * from CODES where CODE = :ID");
    EXPECT_EQ(rows("select CODE, TXT from CODES order by CODE"), (Rows{"abc | two", "k | NULL"}));

    // The key NULL of a text key: no row holds the text NULL, so one is inserted with a null key.
    updateBlob("UPDATE_BLOB CODES (CODE, TXT) VALUES (NULL, 'n') MATCHING (CODE)");
    EXPECT_EQ(rows("select TXT from CODES where CODE is null"), Rows{"n"});
    // With a row holding the text NULL, the update's key is null and changes no row.
    run("INSERT INTO CODES VALUES ('NULL', 'text')");
    updateBlob("UPDATE_BLOB CODES (CODE, TXT) VALUES (NULL, 'changed') MATCHING (CODE)");
    // Neither the null-key row nor the row keyed 'NULL' took 'changed'.
    EXPECT_EQ(rows("select CODE, TXT from CODES order by TXT"),
              (Rows{"k | NULL", "NULL | n", "NULL | text", "abc | two"}));

    // The key in another letter case than the list: found in the list, bound as text by the name after MATCHING.
    updateBlob("UPDATE_BLOB DOCUMENTS (DOC_ID, NOTE) VALUES (5, 'a') MATCHING (doc_id)");
    // Doc_Id matches doc_id regardless of letter case, so this call finds key 5 and updates it
    // instead of inserting a second row.
    updateBlob("UPDATE_BLOB DOCUMENTS (Doc_Id, NOTE) VALUES (5, 'b') MATCHING (doc_id)");
    EXPECT_EQ(rows("select DOC_ID, NOTE from DOCUMENTS"), Rows{"5 | b"});
}

TEST_P(UpdateBlobDatabase, KeyKindFollowsTheKeysNameNotItsColumn) {
    run("CREATE TABLE NUMS (CODE INTEGER, PAID VARCHAR(10))");
    // CODE holds no ID: its key goes to the existence query as text, also for a numeric column.
    updateBlob("UPDATE_BLOB NUMS (CODE, PAID) VALUES (7, 'a') MATCHING (CODE)");
    // The text '7' against the INTEGER column finds the row stored from 7, so this call updates
    // it.
    updateBlob("UPDATE_BLOB NUMS (CODE, PAID) VALUES ('7', 'b') MATCHING (CODE)");
    // The update names its parameters after the columns, CODE included, and not ID as the
    // existence select does.
    EXPECT_EQ(query_.SQL(), "update NUMS set PAID = :PAID where CODE = :CODE");
    EXPECT_EQ(rows("select CODE, PAID from NUMS"), Rows{"7 | b"});
    // x7 goes to the server as text and fails there, so the error is a database error, not a
    // conversion error.
    EXPECT_TRUE(
        failure("UPDATE_BLOB NUMS (CODE, PAID) VALUES (x7, 'c') MATCHING (CODE)").starts_with("EZDatabaseError: "));
    // PAID holds ID: its key must be an integer, also for a text column.
    EXPECT_EQ(failure("UPDATE_BLOB NUMS (PAID, CODE) VALUES ('b', 8) MATCHING (PAID)"),
              "EConvertError: \"b\" is an invalid integer");
    // The refused statement left the row from before unchanged.
    EXPECT_EQ(rows("select CODE, PAID from NUMS"), Rows{"7 | b"});
    // The integer test does not change what is looked up: a text key 007 finds 007, not 7.
    run("CREATE TABLE PARTS (PART_ID VARCHAR(10), NOTE VARCHAR(10))");
    updateBlob("UPDATE_BLOB PARTS (PART_ID, NOTE) VALUES ('007', 'a') MATCHING (PART_ID)");
    updateBlob("UPDATE_BLOB PARTS (PART_ID, NOTE) VALUES ('007', 'b') MATCHING (PART_ID)");
    // +7 would pass the integer test but is still looked up as the text +7, so it inserts a new
    // row instead of changing 007.
    updateBlob("UPDATE_BLOB PARTS (PART_ID, NOTE) VALUES ('+7', 'c') MATCHING (PART_ID)");
    EXPECT_EQ(rows("select PART_ID, NOTE from PARTS order by NOTE"), (Rows{"007 | b", "+7 | c"}));
}

TEST_P(UpdateBlobDatabase, FailuresWriteNothing) {
    // A committed row that every failing case below must leave exactly as it is.
    updateBlob("UPDATE_BLOB DOCUMENTS (DOC_ID, NOTE, @BODY) VALUES (1, 'kept', 'kept') MATCHING (DOC_ID)");
    // The cases are a bad Base64 character on an existing key, a three-character Base64 value on a
    // new key (so no insert either), a repeated field found regardless of letter case, and a
    // MATCHING key that is listed but not first.
    const std::pair<std::string, std::string> cases[] = {
        {"UPDATE_BLOB DOCUMENTS (DOC_ID, NOTE, ?SCAN) VALUES (1, 'new', 'AQI*') MATCHING (DOC_ID)",
         "EConvertError: Invalid Base64 value for field SCAN"},
        {"UPDATE_BLOB DOCUMENTS (DOC_ID, NOTE, ?SCAN) VALUES (2, 'new', 'AQI') MATCHING (DOC_ID)",
         "EConvertError: Invalid Base64 value for field SCAN"},
        {"UPDATE_BLOB DOCUMENTS (DOC_ID, NOTE, note) VALUES (1, 'new', 'x') MATCHING (DOC_ID)",
         "Exception: Duplicate field in UPDATE_BLOB: note"},
        {"UPDATE_BLOB DOCUMENTS (DOC_ID, NOTE) VALUES (1, 'new') MATCHING (NOTE)",
         "Exception: ID field must be first in list"},
    };
    for (const auto& [sql, expected] : cases) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(failure(sql), expected);
        EXPECT_EQ(rows("select DOC_ID, NOTE, BODY from DOCUMENTS"), Rows{"1 | kept | kept"});
    }
    // Errors of the database pass out unchanged.
    EXPECT_TRUE(failure("UPDATE_BLOB NO_SUCH_TABLE (ID) VALUES (1) MATCHING (ID)").starts_with("EZDatabaseError: "));
    EXPECT_TRUE(failure("UPDATE_BLOB DOCUMENTS (DOC_ID, NO_SUCH) VALUES (1, 2) MATCHING (DOC_ID)")
                    .starts_with("EZDatabaseError: "));
    // A lower-case name finds no column type: the value goes as text and the database refuses it.
    EXPECT_TRUE(failure("UPDATE_BLOB TYPED (ID, i) VALUES (9, 'x') MATCHING (ID)").starts_with("EZDatabaseError: "));
    // The server refused the text for column I, so TYPED is still empty.
    EXPECT_EQ(rows("select count(*) from TYPED"), Rows{"0"});
}

TEST_P(UpdateBlobDatabase, NamesThatAreNotIdentifiersChangeNothing) {
    for (int key : {1, 2, 3}) run("INSERT INTO DOCUMENTS (DOC_ID, NOTE) VALUES (" + std::to_string(key) + ", 'kept')");
    // Each case must fail and leave these three rows exactly as they were inserted.
    const Rows kept = {"1 | kept", "2 | kept", "3 | kept"};
    const std::pair<std::string, std::string> cases[] = {
        // A quoted name stays one name: the database knows no such column.
        {"UPDATE_BLOB DOCUMENTS (DOC_ID, \"NOTE = :NOTE WHERE 1=1 OR DOC_ID = :DOC_ID --\") VALUES (1, 'x')"
         " MATCHING (DOC_ID)",
         "EZDatabaseError: "},
        {"UPDATE_BLOB DOCUMENTS (DOC_ID, NOTE--) VALUES (1, 'x') MATCHING (DOC_ID)",
         "Exception: Invalid name in UPDATE_BLOB: NOTE--"},
        {"UPDATE_BLOB DOCUMENTS SET NOTE = 'x' -- (DOC_ID) VALUES (1) MATCHING (DOC_ID)",
         "Exception: Invalid name in UPDATE_BLOB: DOCUMENTS SET NOTE = 'x' --"},
        {"UPDATE_BLOB DOCUMENTS (\"DOC_ID = DOC_ID OR 1=1 --\", NOTE) VALUES (1, 'x')"
         " MATCHING (DOC_ID = DOC_ID OR 1=1 --)",
         "Exception: Invalid name in UPDATE_BLOB: DOC_ID = DOC_ID OR 1=1 --"},
        {"UPDATE_BLOB DOCUMENTS (DOC_ID, NOTE=NOTE) VALUES (1, 'x') MATCHING (DOC_ID)",
         "Exception: Invalid name in UPDATE_BLOB: NOTE=NOTE"},
    };
    for (const auto& [sql, expected] : cases) {
        SCOPED_TRACE(sql);
        // On a mismatch, failure runs the statement a second time just to print its message; each
        // case is expected to fail and write nothing, so the rows check still holds.
        EXPECT_TRUE(failure(sql).starts_with(expected)) << failure(sql);
        EXPECT_EQ(rows("select DOC_ID, NOTE from DOCUMENTS order by DOC_ID"), kept);
    }
}

// Quoted table and column names reach the SQL still quoted, with inner quotes doubled, and the
// parameters are then named by position (_0, _1, ...) rather than by column.
TEST_P(UpdateBlobDatabase, QuotedNamesReachTheSqlQuoted) {
    run("CREATE TABLE \"Order Docs\" (\"Doc Id\" INTEGER NOT NULL PRIMARY KEY, \"Order Date\" DATE,"
        " \"Say \"\"hi\"\"\" VARCHAR(10), \"Body\" BLOB SUB_TYPE TEXT)");
    updateBlob(
        "UPDATE_BLOB \"Order Docs\" (\"Doc Id\", \"Order Date\", \"Say \"\"hi\"\"\", @\"Body\") VALUES"
        " (1, '31.12.2024', 'a', 'b') MATCHING (\"Doc Id\")");
    EXPECT_EQ(query_.SQL(),
              "insert into \"Order Docs\"(\"Doc Id\",\"Order Date\",\"Say \"\"hi\"\"\",\"Body\") values"
              " (:_0,:_1,:_2,:_3)");
    // An @ inside the quotes, as in "@Body", is still taken as a marker and left out of the column
    // name, as the update text below shows.
    updateBlob(
        "UPDATE_BLOB \"Order Docs\" (\"Doc Id\", \"Order Date\", \"Say \"\"hi\"\"\", \"@Body\") VALUES"
        " (1, '2025-01-02', 'c', 'd') MATCHING (\"Doc Id\")");
    EXPECT_EQ(query_.SQL(),
              "update \"Order Docs\" set \"Order Date\" = :_1,\"Say \"\"hi\"\"\" = :_2,\"Body\" = :_3"
              " where \"Doc Id\" = :_0");
    // The date given first as 31.12.2024 was replaced by 2025-01-02 in the second form, and both
    // text columns were updated.
    EXPECT_EQ(rows("select * from \"Order Docs\""), Rows{"1 | 2025-01-02 | c | d"});
}

TEST_P(UpdateBlobDatabase, WorksWhateverTheQuerysParameterCheck) {
    // The parameter check is off, yet the named parameters must still be bound for the insert.
    query_.SetParamCheck(false);
    updateBlob("UPDATE_BLOB DOCUMENTS (DOC_ID, NOTE) VALUES (3, 'a') MATCHING (DOC_ID)");
    // Set again so the update also runs with the check off, whatever state the first call left.
    query_.SetParamCheck(false);
    updateBlob("UPDATE_BLOB DOCUMENTS (DOC_ID, NOTE) VALUES (3, 'b') MATCHING (DOC_ID)");
    EXPECT_EQ(rows("select DOC_ID, NOTE from DOCUMENTS"), Rows{"3 | b"});
}

// Each test runs once on an embedded database and once on a server, with the instance named by
// DbKindName.
INSTANTIATE_TEST_SUITE_P(Firebird, UpdateBlobDatabase, ::testing::Values(DbKind::Embedded, DbKind::Server),
                         [](const auto& info) { return std::string(DbKindName(info.param)); });

}  // namespace
