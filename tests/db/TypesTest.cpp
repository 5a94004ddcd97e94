// Every column type written as a literal, as NULL and through a text
// parameter, then read back: its text form and its TFieldType.
#include "DbTestSupport.h"

namespace {

// One column type: the literal inserted, the text expected back, which the third row also sends
// through a text parameter, and the field type reported for it.
struct TypeCase {
    const char* column;
    const char* literal;
    const char* text;
    TFieldType type;
};

// Edges: the smallest numeric(18,4) is the lowest int64 with four decimals; char(n) is padded to n
// characters, not bytes, so "é" reads back as "é" and two spaces.
const TypeCase kTypes[] = {
    {"smallint", "-32768", "-32768", ftSmallint},
    {"integer", "2147483647", "2147483647", ftInteger},
    {"bigint", "-9223372036854775808", "-9223372036854775808", ftLargeint},
    {"numeric(15,2)", "-0.5", "-0.50", ftBCD},
    {"numeric(18,2)", "0", "0.00", ftBCD},
    {"numeric(4,1)", "12.3", "12.3", ftBCD},
    {"decimal(9,3)", "-1.5", "-1.500", ftBCD},
    {"numeric(18,4)", "-922337203685477.5808", "-922337203685477.5808", ftBCD},
    {"float", "0.1", "0.1", ftFloat},
    {"double precision", "0.1", "0.1", ftFloat},
    {"double precision", "1e300", "1e+300", ftFloat},
    {"double precision", "-2.5", "-2.5", ftFloat},
    {"date", "'2024-02-29'", "2024-02-29", ftDate},
    {"date", "'0001-01-01'", "0001-01-01", ftDate},
    {"time", "'13:14:15'", "13:14:15", ftTime},
    {"time", "'23:59:59.0001'", "23:59:59.0001", ftTime},
    {"timestamp", "'2024-02-29 13:14:15.5'", "2024-02-29 13:14:15.5000", ftDateTime},
    {"timestamp", "'1899-12-30 00:00:00'", "1899-12-30 00:00:00", ftDateTime},
    {"char(3)", "'a'", "a  ", ftString},
    {"char(3) character set utf8", "'é'", "é  ", ftString},
    // The server adds the collation to the character set id.
    {"char(3) character set win1252 collate pxw_intl", "'é'", "é  ", ftString},
    {"varchar(10)", "'a b '", "a b ", ftString},
    {"varchar(10)", "''", "", ftString},
    {"boolean", "true", "TRUE", ftBoolean},
    {"boolean", "false", "FALSE", ftBoolean},
    {"blob sub_type text", "'hé€llo'", "hé€llo", ftMemo},
    {"blob sub_type binary", "x'00FF10'", "00FF10", ftBlob},
};

class Types : public OnBothEngines {};

TEST_P(Types, ReadBackAsTextWithTheirFieldType) {
    Open();
    for (size_t i = 0; i < std::size(kTypes); ++i) {
        const TypeCase& c = kTypes[i];
        SCOPED_TRACE(std::string(c.column) + " " + c.literal);
        // Each case has its own table, TYPES_0, TYPES_1 and so on, committed before its rows are
        // inserted.
        const std::string table = "TYPES_" + std::to_string(i);
        connection->ExecuteDirect("create table " + table + " (id integer, v " + c.column + ")");
        connection->Commit();
        connection->StartTransaction();
        connection->ExecuteDirect("insert into " + table + " values (1, " + c.literal + ")");
        connection->ExecuteDirect("insert into " + table + " values (2, null)");
        // The binary blob gets no parameter row, so for it the read below expects only two rows.
        if (c.type != ftBlob) {
            query.SetSQL("insert into " + table + " values (3, :v)");
            query.Params(0).SetAsString(c.text);
            query.ExecSQL();
        }

        // Ordering by id gives the literal's row, then the NULL row, then the parameter's row.
        query.SetSQL("select v from " + table + " order by id");
        query.Open();
        ASSERT_EQ(query.FieldCount(), 1);
        EXPECT_EQ(query.Fields(0).FieldName(), "V");
        EXPECT_EQ(query.Fields(0).DataType(), c.type);
        ASSERT_FALSE(query.Eof());
        EXPECT_FALSE(query.Fields(0).IsNull());
        EXPECT_EQ(query.Fields(0).AsString(), c.text);
        query.Next();
        ASSERT_FALSE(query.Eof());
        EXPECT_TRUE(query.Fields(0).IsNull());
        query.Next();
        if (c.type != ftBlob) {
            ASSERT_FALSE(query.Eof());
            EXPECT_EQ(query.Fields(0).AsString(), c.text) << "through a text parameter";
            query.Next();
        }
        EXPECT_TRUE(query.Eof());
        query.Close();
    }
}

// The field types come from the statement's columns, known with no row fetched; an array column
// has no field type of its own and reports ftUnknown.
TEST_P(Types, KnownWithoutRowsAndUnknownForArrays) {
    Open();
    connection->ExecuteDirect("create table TYPES_ARRAY (n integer, a integer[3])");
    connection->Commit();
    connection->StartTransaction();
    query.SetSQL("select n, a from TYPES_ARRAY");
    query.Open();
    EXPECT_TRUE(query.Eof());
    ASSERT_EQ(query.FieldCount(), 2);
    EXPECT_EQ(query.Fields(0).DataType(), ftInteger);
    EXPECT_EQ(query.Fields(1).DataType(), ftUnknown);
}

// Text in character set OCTETS is bytes, not characters: shown in hexadecimal
// as isql shows it, whatever the connection's character set, so that a NUL or
// a line break never reaches a log line raw.
TEST_P(Types, OctetsTextIsHexadecimal) {
    const struct {
        const char* expression;
        const char* text;
    } cases[] = {
        {"cast(x'0D0A00FF41' as char(5) character set octets)", "0D0A00FF41"},
        {"cast(x'41' as char(3) character set octets)", "410000"},
        {"cast(x'0D0A' as varchar(4) character set octets)", "0D0A"},
        {"cast('' as varchar(3) character set octets)", ""},
        {"cast('a' as char(3) character set none)", "a  "},
    };
    // The same expected texts must come back under each connection character set.
    for (const char* charset : {"UTF8", "NONE", "WIN1252"}) {
        Open(charset);
        // A char(3) in octets is padded with zero bytes, so x'41' becomes "410000"; character set
        // none is text and stays "a  ".
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(charset) + ": " + c.expression);
            EXPECT_EQ(Column(query, std::string("select ") + c.expression + " from rdb$database"),
                      std::vector<std::string>{c.text});
        }
        // gen_uuid's result must come back as 32 upper-case hexadecimal digits.
        const std::vector<std::string> uuid = Column(query, "select gen_uuid() from rdb$database");
        ASSERT_EQ(uuid.size(), 1u);
        EXPECT_EQ(uuid[0].size(), 32u) << uuid[0];
        EXPECT_EQ(uuid[0].find_first_not_of("0123456789ABCDEF"), std::string::npos) << uuid[0];
    }
}

ON_BOTH_ENGINES(Types);

}  // namespace
