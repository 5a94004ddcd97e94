// A connection character set other than UTF8: texts convert both ways, and a
// character the set cannot hold is an error naming the set.
#include "DbTestSupport.h"

#include "common/Exceptions.h"
#include "db/Charset.h"

namespace {

// The table is recreated on a separate connection, so each test starts with it empty.
class Charsets : public OnBothEngines {
protected:
    void SetUp() override {
        auto c = Db().Connect();
        c->ExecuteDirect(
            "recreate table CHARSETS (id integer, u varchar(20) character set utf8,"
            " w varchar(20) character set win1252, c char(3) character set utf8, b blob sub_type text)");
    }
};

TEST_P(Charsets, Win1252ConvertsBothWays) {
    const std::string text = "Grüße €";
    // The connection uses WIN1252 while u, c and b are UTF8, so literals and parameters are
    // converted once on the way in and again on the way out.
    Open("WIN1252");
    connection->ExecuteDirect("insert into CHARSETS (id, u, w, c, b) values (1, '" + text + "', '" + text +
                              "', 'é', '" + text + "')");
    query.SetSQL("insert into CHARSETS (id, u, w, c, b) values (2, :u, :w, :c, :b)");
    query.Params(0).SetAsString(text);
    query.Params(1).SetAsString(text);
    query.Params(2).SetAsString("é");
    query.Params(3).LoadTextFromBytes(text, 65001);
    query.ExecSQL();
    connection->Commit();

    // Column c is char(3), so é comes back padded with two spaces: three characters, although é
    // alone is two bytes in UTF-8.
    const std::vector<std::string> expected = {text, text, "é  ", text};
    // Both rows must read back as the same UTF-8 strings, whether the reading connection uses
    // WIN1252 or UTF8.
    for (const char* charset : {"WIN1252", "UTF8"}) {
        SCOPED_TRACE(charset);
        auto c = Db().Connect(charset);
        TZQuery q;
        q.SetConnection(c.get());
        q.SetSQL("select u, w, c, b from CHARSETS order by id");
        q.Open();
        // Next runs after each row's checks, so the second pass checks the row inserted through
        // parameters.
        for (int row = 0; row < 2; ++row, q.Next()) {
            ASSERT_FALSE(q.Eof());
            for (int i = 0; i < 4; ++i) EXPECT_EQ(q.Fields(i).AsString(), expected[static_cast<size_t>(i)]);
        }
    }
}

TEST_P(Charsets, ACharacterTheSetCannotHoldIsAnError) {
    Open("WIN1252");
    // Every step must fail with a message naming both the set and the code point of 一, whether a
    // literal, a text parameter or a blob parameter carries it.
    auto expectError = [](auto step) {
        try {
            step();
            ADD_FAILURE() << "no error";
        } catch (const EZDatabaseError& e) {
            EXPECT_NE(e.Message().find("WIN1252"), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find("U+4E00"), std::string::npos) << e.Message();
        }
    };
    expectError([&] { connection->ExecuteDirect("insert into CHARSETS (u) values ('一')"); });
    query.SetSQL("insert into CHARSETS (u, b) values (:u, :b)");
    expectError([&] {
        query.Params(0).SetAsString("a一");
        query.ExecSQL();
    });
    expectError([&] {
        query.Params(0).SetAsString("a");
        query.Params(1).LoadTextFromBytes("一", 65001);
        query.ExecSQL();
    });
    // None of the three inserts may leave a row behind.
    EXPECT_EQ(Column(query, "select count(*) from CHARSETS"), (std::vector<std::string>{"0"}));
}

TEST_P(Charsets, NonePassesBytesUnchanged) {
    Db().Exec("insert into CHARSETS (id, u) values (1, 'é')");
    // With NONE the bytes of é stored earlier come back unchanged, so the read gives the same
    // string.
    for (const char* charset : {"NONE"}) {
        SCOPED_TRACE(charset);
        auto c = Db().Connect(charset);
        TZQuery q;
        q.SetConnection(c.get());
        EXPECT_EQ(Column(q, "select u from CHARSETS"), (std::vector<std::string>{"é"}));
    }
}

ON_BOTH_ENGINES(Charsets);

// Text that is not UTF-8 (a script saved in a single-byte code page) cannot be
// converted: the error names the byte, not a character it never was.
TEST(Converter, BytesThatAreNotUtf8AreNamed) {
    // Each position is counted from one and points at the byte that starts the invalid sequence:
    // for the first case "INSERT INTO T VALUES ('caf" fills bytes 1 to 26, so 0xE9 is byte 27.
    // Truncated, overlong (C0 AF), surrogate (ED A0 80) and beyond U+10FFFF (F4 90 80 80)
    // sequences all fail.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"INSERT INTO T VALUES ('caf\xE9');", "byte 27 (0xE9)"},
        {"a\xE2\x82", "byte 2 (0xE2)"},
        {"a\xE2\x82"
         "b",
         "byte 2 (0xE2)"},
        {"\x80", "byte 1 (0x80)"},
        {"\xC0\xAF", "byte 1 (0xC0)"},
        {"\xED\xA0\x80", "byte 1 (0xED)"},
        {"\xF4\x90\x80\x80", "byte 1 (0xF4)"},
        {"\xFF", "byte 1 (0xFF)"},
    };
    // Both single-byte sets must refuse the same input with the same message, naming their own
    // set.
    for (const char* charset : {"WIN1252", "ISO8859_1"}) {
        vesk::db::Converter converter(charset);
        for (const auto& [text, where] : cases) {
            SCOPED_TRACE(testing::PrintToString(text));
            try {
                std::string converted;
                converter.fromUtf8(text, converted);
                ADD_FAILURE() << "converted";
            } catch (const EZDatabaseError& e) {
                EXPECT_EQ(e.Message(), "Cannot convert the text to the character set " + std::string(charset) + ": " +
                                           where + " is not UTF-8");
            }
        }
    }
    // Sets that convert nothing hand the text back itself, not a copy.
    const std::string_view text = "caf\xE9";
    // UTF8, NONE and OCTETS pass bytes unchanged; the returned view must point at the caller's
    // text, even for bytes that are not UTF-8.
    for (const char* charset : {"UTF8", "NONE", "OCTETS"}) {
        std::string converted;
        const std::string_view sent = vesk::db::Converter(charset).fromUtf8(text, converted);
        EXPECT_EQ(sent, text) << charset;
        EXPECT_EQ(static_cast<const void*>(sent.data()), static_cast<const void*>(text.data())) << charset;
    }
}

TEST(Converter, ACharacterTheSetCannotHoldIsNamed) {
    try {
        std::string converted;
        // é exists in WIN1252 and converts; the first character that fails is 一 (E4 B8 80), so the
        // message names U+4E00.
        vesk::db::Converter("WIN1252").fromUtf8("a\xC3\xA9\xE4\xB8\x80", converted);
        ADD_FAILURE() << "converted";
    } catch (const EZDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Cannot convert the character U+4E00 to the character set WIN1252");
    }
}

}  // namespace
