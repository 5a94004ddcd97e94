// Blobs written through parameters and read back, longer than one segment.
#include "DbTestSupport.h"

#include "common/Exceptions.h"

namespace {

// Writes each byte as two upper-case hex digits, high half first, so byte 0xE9 gives "E9"; a
// binary blob field reads back as a string in this form.
std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

class Blobs : public OnBothEngines {
protected:
    // Each test starts from an empty BLOBS table: the recreate is committed first, then a new
    // transaction is opened for the test's own statements.
    void SetUp() override {
        Open();
        connection->ExecuteDirect(
            "recreate table BLOBS (id integer, t blob sub_type text, b blob sub_type binary,"
            " w blob sub_type text character set win1252)");
        connection->Commit();
        connection->StartTransaction();
    }
};

TEST_P(Blobs, TextAndBinaryRoundTrip) {
    std::string text;
    while (text.size() < 200000) text += "Grüße, €uro ";  // several segments, characters split between them
    std::string bytes;
    // 300 rounds of all 256 byte values give 76,800 bytes, with zero and every high byte included.
    for (int round = 0; round < 300; ++round)
        for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    struct Case {
        std::string text, binary;
    } cases[] = {{text, bytes}, {"", ""}, {"é", std::string(1, '\0')}};
    int id = 0;
    for (const auto& c : cases) {
        query.SetSQL("insert into BLOBS (id, t, b, w) values (:id, :t, :b, :w)");
        query.ParamByName("id").SetAsInteger(++id);
        // The text is handed over as UTF-8 bytes (code page 65001); column w stores WIN1252, so
        // the same text is converted on the way in and back.
        query.ParamByName("t").LoadTextFromBytes(c.text, 65001);
        query.ParamByName("b").LoadBinaryFromBytes(c.binary);
        query.ParamByName("w").LoadTextFromBytes(c.text, 65001);
        query.ExecSQL();
        query.SetSQL("select t, b, w from BLOBS where id = :id");
        // The new select has a single parameter, :id, so it is Params(0).
        query.Params(0).SetAsInteger(id);
        query.Open();
        ASSERT_FALSE(query.Eof());
        // Text blobs read back as ftMemo and binary blobs as ftBlob.
        EXPECT_EQ(query.Fields(0).DataType(), ftMemo);
        EXPECT_EQ(query.Fields(1).DataType(), ftBlob);
        EXPECT_TRUE(query.Fields(0).AsString() == c.text) << "text blob of " << c.text.size() << " bytes";
        EXPECT_TRUE(query.Fields(1).AsString() == hex(c.binary)) << "binary blob of " << c.binary.size() << " bytes";
        EXPECT_TRUE(query.Fields(2).AsString() == c.text) << "WIN1252 blob of " << c.text.size() << " bytes";
        query.Close();
    }
}

TEST_P(Blobs, TextParameterIntoABlobColumn) {
    query.SetSQL("insert into BLOBS (id, t) values (1, :t)");
    query.Params(0).SetAsString("naïve");
    query.ExecSQL();
    EXPECT_EQ(Column(query, "select t from BLOBS"), (std::vector<std::string>{"naïve"}));
}

TEST_P(Blobs, TextFromOtherCodePages) {
    query.SetSQL("insert into BLOBS (id, t) values (1, :t)");
    // In code page 1252, byte 0xE9 is é and 0x80 is €, so the stored text reads back as "café €".
    query.Params(0).LoadTextFromBytes("caf\xE9 \x80", 1252);
    query.ExecSQL();
    EXPECT_EQ(Column(query, "select t from BLOBS"), (std::vector<std::string>{"café €"}));
    query.SetSQL("insert into BLOBS (id, t) values (2, :t)");
    // An unknown code page is accepted here and reported only when the statement runs, with the
    // number in the message.
    query.Params(0).LoadTextFromBytes("x", 12345);
    try {
        query.ExecSQL();
        ADD_FAILURE();
    } catch (const EZDatabaseError& e) {
        EXPECT_NE(e.Message().find("12345"), std::string::npos) << e.Message();
    }
}

ON_BOTH_ENGINES(Blobs);

}  // namespace
