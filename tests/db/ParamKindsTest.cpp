// Every kind of parameter value bound to every column type, ahead of two more
// parameters, then read back: the value arrives as the server converts it (or
// the statement fails), and the parameters behind it keep their own values.
#include "DbTestSupport.h"

#include <array>

#include "common/DateTime.h"
#include "common/Exceptions.h"

namespace {

enum Kind { Null, Text, Int32, Int64, Stamp, TextBlob, BinaryBlob, kKinds };
const char* const kKindNames[kKinds] = {"null", "text", "int32", "int64", "date-time", "text blob", "binary blob"};

struct ColumnCase {
    const char* column;  // in table PARAM_KINDS
    const char* text;    // given as text, text blob and binary blob
    // Read back per kind; "!" and a part of the message when the statement fails.
    std::array<const char*, kKinds> expected;
};

const char* const kConversion = "!conversion error";
const char* const kOverflow = "!numeric overflow";
const char* const kTruncation = "!string right truncation";

// Int32 binds 42, Int64 -5000000000, the date-time 2003-02-01 10:20:30. As
// with CAST(x'...' AS BLOB SUB_TYPE BINARY), the server turns each byte of a
// binary blob that is not ASCII into "." in a text column, and a date-time
// into text in its old form (01-FEB-2003).
const ColumnCase kColumns[] = {
    {"SI", "-12", {"NULL", "-12", "42", kOverflow, kConversion, "-12", "-12"}},
    {"I", "-42", {"NULL", "-42", "42", kOverflow, kConversion, "-42", "-42"}},
    {"BI",
     "9007199254740993",
     {"NULL", "9007199254740993", "42", "-5000000000", kConversion, "9007199254740993", "9007199254740993"}},
    {"N92", "1.25", {"NULL", "1.25", "42.00", kOverflow, kConversion, "1.25", "1.25"}},
    {"N184", "-3.1416", {"NULL", "-3.1416", "42.0000", "-5000000000.0000", kConversion, "-3.1416", "-3.1416"}},
    {"F", "1.5", {"NULL", "1.5", "42", "-5e+09", kConversion, "1.5", "1.5"}},
    {"DP", "2.5", {"NULL", "2.5", "42", "-5e+09", kConversion, "2.5", "2.5"}},
    {"D", "01.02.2003", {"NULL", "2003-02-01", kConversion, kConversion, "2003-02-01", "2003-02-01", "2003-02-01"}},
    {"TM", "10:20:30", {"NULL", "10:20:30", kConversion, kConversion, "10:20:30", "10:20:30", "10:20:30"}},
    {"TS",
     "2003-02-01 10:20:30",
     {"NULL", "2003-02-01 10:20:30", kConversion, kConversion, "2003-02-01 10:20:30", "2003-02-01 10:20:30",
      "2003-02-01 10:20:30"}},
    {"B", "true", {"NULL", "TRUE", kConversion, kConversion, kConversion, "TRUE", "TRUE"}},
    {"C", "Grüße", {"NULL", "Grüße     ", "42        ", kTruncation, kTruncation, "Grüße     ", "Gr....e   "}},
    {"V", "Grüße", {"NULL", "Grüße", "42", "-5000000000", kTruncation, "Grüße", "Gr....e"}},
    {"TB", "Grüße", {"NULL", "Grüße", "42", "-5000000000", "01-FEB-2003 10:20:30.0000", "Grüße", "Grüße"}},
    {"BB",
     "bin",
     {"NULL", "62696E", "3432", "2D35303030303030303030", "30312D4645422D323030332031303A32303A33302E30303030",
      "62696E", "62696E"}},
};

class ParamKinds : public OnBothEngines {
protected:
    void SetUp() override {
        Open();
        connection->ExecuteDirect(
            "recreate table PARAM_KINDS (ID integer, SI smallint, I integer, BI bigint, N92 numeric(9,2),"
            " N184 numeric(18,4), F float, DP double precision, D date, TM time, TS timestamp, B boolean,"
            " C char(10), V varchar(20), TB blob sub_type text, BB blob sub_type binary, TAIL varchar(10))");
        connection->Commit();
        connection->StartTransaction();
    }

    void bind(TZParam& param, Kind kind, const std::string& text) {
        TDateTime date = 0, time = 0;
        switch (kind) {
            case Null: param.Clear(); break;
            case Text: param.SetAsString(text); break;
            case Int32: param.SetAsInteger(42); break;
            case Int64: param.SetAsLargeInt(-5000000000); break;
            case Stamp:
                TryEncodeDate(2003, 2, 1, date);
                TryEncodeTime(10, 20, 30, 0, time);
                param.SetAsDateTime(date + time);
                break;
            case TextBlob: param.LoadTextFromBytes(text, 65001); break;
            case BinaryBlob: param.LoadBinaryFromBytes(text); break;
            case kKinds: break;
        }
    }

    // The stored row as "value | TAIL | ID", or "!" and the failure's message.
    std::string insert(const ColumnCase& c, Kind kind, int id) {
        query.SetSQL(std::string("insert into PARAM_KINDS (") + c.column + ", TAIL, ID) values (:X, :TAIL, :ID)");
        bind(query.Params(0), kind, c.text);
        query.Params(1).SetAsString("tail");
        query.Params(2).SetAsInteger(id);
        try {
            query.ExecSQL();
        } catch (const EZDatabaseError& e) {
            return "!" + e.Message();
        }
        query.SetSQL(std::string("select ") + c.column + ", TAIL, ID from PARAM_KINDS where ID = :ID");
        query.Params(0).SetAsInteger(id);
        query.Open();
        std::string row;
        for (int i = 0; !query.Eof() && i < query.FieldCount(); ++i)
            row += (i > 0 ? " | " : "") + (query.Fields(i).IsNull() ? std::string("NULL") : query.Fields(i).AsString());
        query.Close();
        return row;
    }
};

TEST_P(ParamKinds, EveryKindIntoEveryColumnType) {
    int id = 0;
    for (const ColumnCase& c : kColumns) {
        for (int k = 0; k < kKinds; ++k) {
            SCOPED_TRACE(std::string(c.column) + " from " + kKindNames[k]);
            ++id;
            const std::string outcome = insert(c, static_cast<Kind>(k), id);
            const std::string expected = c.expected[static_cast<size_t>(k)];
            if (expected.starts_with("!")) {
                EXPECT_TRUE(outcome.starts_with("!") && outcome.find(expected.substr(1)) != std::string::npos)
                    << outcome;
                EXPECT_EQ(Column(query, "select count(*) from PARAM_KINDS where ID = " + std::to_string(id)),
                          std::vector<std::string>{"0"});
            } else {
                EXPECT_EQ(outcome, expected + " | tail | " + std::to_string(id));
            }
        }
    }
}

ON_BOTH_ENGINES(ParamKinds);

}  // namespace
