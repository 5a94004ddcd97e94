// Parameters: markers, typed setters, NULLs, and lookups that fail.
#include "DbTestSupport.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/DateTime.h"
#include "common/Exceptions.h"

namespace {

// Each test gets a table of its own, PARAMS_1, PARAMS_2 and so on, numbered by a counter shared by
// every fixture in the process, so the same name is never used twice in one run.
class Params : public OnBothEngines {
protected:
    void SetUp() override {
        Open();
        static int tables = 0;
        table = "PARAMS_" + std::to_string(++tables);
        connection->ExecuteDirect("recreate table " + table +
                                  " (i integer, b bigint, n numeric(15,2), s varchar(30),"
                                  " d date, t time, ts timestamp)");
        // The new table is committed first, so that the statements the test runs in the next
        // transaction can see it.
        connection->Commit();
        connection->StartTransaction();
    }
    // Reads only the first row, all seven columns, with SQL NULL written as "NULL"; an empty table
    // gives an empty vector.
    std::vector<std::string> row() {
        query.SetSQL("select i, b, n, s, d, t, ts from " + table);
        query.Open();
        std::vector<std::string> row;
        for (int i = 0; !query.Eof() && i < query.FieldCount(); ++i)
            row.push_back(query.Fields(i).IsNull() ? "NULL" : query.Fields(i).AsString());
        query.Close();
        return row;
    }
    std::string table;
};

// Setters need not match the column: the integer 7 reaches numeric(15,2) as "7.00" and the large
// integer -12 reaches varchar as "-12"; one date-and-time value goes to three columns, and the
// date column keeps only the date, the time column only the time.
TEST_P(Params, TypedSettersReachTheColumnTypes) {
    TDateTime date = 0, time = 0;
    ASSERT_TRUE(TryEncodeDate(2024, 2, 29, date));
    // The last argument is milliseconds, so 500 is read back as ".5000" in four decimal places.
    ASSERT_TRUE(TryEncodeTime(13, 14, 15, 500, time));
    query.SetSQL("insert into " + table + " (i, b, n, s, d, t, ts) values (:i, :b, :n, :s, :d, :t, :ts)");
    query.ParamByName("i").SetAsInteger(-7);
    query.ParamByName("b").SetAsLargeInt(INT64_MAX);
    query.ParamByName("n").SetAsInteger(7);
    query.ParamByName("s").SetAsLargeInt(-12);
    query.ParamByName("d").SetAsDateTime(date + time);
    query.ParamByName("t").SetAsDateTime(date + time);
    query.ParamByName("ts").SetAsDateTime(date + time);
    query.ExecSQL();
    EXPECT_EQ(row(), (std::vector<std::string>{"-7", "9223372036854775807", "7.00", "-12", "2024-02-29",
                                               "13:14:15.5000", "2024-02-29 13:14:15.5000"}));
}

TEST_P(Params, TextIsConvertedByTheServer) {
    query.SetSQL("insert into " + table + " (i, b, n, s, d, t, ts) values (:i, :b, :n, :s, :d, :t, :ts)");
    const char* texts[] = {"42", "-9000000000", "-0.5", "Grüße", "2001-02-03", "04:05:06", "2001-02-03 04:05:06.7"};
    // texts[i] goes to the i-th marker: i, b, n, s, d, t, ts; "-0.5" is read back from
    // numeric(15,2) as "-0.50" and ".7" as ".7000".
    for (int i = 0; i < 7; ++i) query.Params(i).SetAsString(texts[i]);
    query.ExecSQL();
    EXPECT_EQ(row(), (std::vector<std::string>{"42", "-9000000000", "-0.50", "Grüße", "2001-02-03", "04:05:06",
                                               "2001-02-03 04:05:06.7000"}));
}

// i is set and then cleared, b is never set; both go in as NULL, like the columns the insert
// leaves out.
TEST_P(Params, UnboundAndClearedAreNull) {
    query.SetSQL("insert into " + table + " (i, b, s) values (:i, :b, :s)");
    query.ParamByName("i").SetAsInteger(1);
    query.ParamByName("i").Clear();
    query.ParamByName("s").SetAsString("x");
    query.ExecSQL();
    EXPECT_EQ(row(), (std::vector<std::string>{"NULL", "NULL", "NULL", "x", "NULL", "NULL", "NULL"}));
}

// :S and :s name one parameter, so only two are listed, and the first spelling, "S", is kept;
// lookups ignore case, so "id" finds ID; the server turns the text "5" into 5 for the bigint b.
TEST_P(Params, OneParameterPerNameInOrderOfFirstAppearance) {
    query.SetSQL("insert into " + table + " (s, i, b) values (:S, :ID, :s)");
    ASSERT_EQ(query.ParamCount(), 2);
    EXPECT_EQ(query.Params(0).Name(), "S");
    EXPECT_EQ(query.Params(1).Name(), "ID");
    query.ParamByName("s").SetAsString("5");
    query.ParamByName("id").SetAsInteger(6);
    query.ExecSQL();
    EXPECT_EQ(row(), (std::vector<std::string>{"6", "5", "NULL", "5", "NULL", "NULL", "NULL"}));
}

// With the check off, ":x" stays in the text for the server, which reads it as the block's own
// variable, so no parameter is listed.
TEST_P(Params, WithParamCheckOffMarkersReachTheServer) {
    query.SetParamCheck(false);
    query.SetSQL("execute block returns (r integer) as declare x integer = 3; begin r = :x; suspend; end");
    EXPECT_EQ(query.ParamCount(), 0);
    query.Open();
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.Fields(0).AsString(), "3");
}

// The statement prepared once still runs after the commit and the new transaction, with a new
// value bound; an insert has no result columns.
TEST_P(Params, PreparedStatementRunsAgainAfterCommit) {
    query.SetSQL("insert into " + table + " (i) values (:i)");
    query.Prepare();
    EXPECT_TRUE(query.Prepared());
    EXPECT_FALSE(query.HasResultColumns());
    query.Params(0).SetAsInteger(1);
    query.ExecSQL();
    connection->Commit();
    connection->StartTransaction();
    query.Params(0).SetAsInteger(2);
    query.ExecSQL();
    EXPECT_EQ(Column(query, "select i from " + table + " order by i"), (std::vector<std::string>{"1", "2"}));
}

ON_BOTH_ENGINES(Params);

// The list comes from the query's text alone: no database is asked.
TEST(ParamList, LookupsOutsideTheListFail) {
    // A query with no connection: the checks below need only its text.
    TZQuery query;
    query.SetSQL("select * from T where i = :id");
    ASSERT_EQ(query.ParamCount(), 1);
    // Both one past the end and a negative index fail with the same message, which carries the
    // index.
    for (int index : {1, -1}) {
        try {
            query.Params(index);
            ADD_FAILURE() << index;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), "List index (" + std::to_string(index) + ") out of bounds");
        }
        try {
            query.ParamName(index);
            ADD_FAILURE() << index;
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), "List index (" + std::to_string(index) + ") out of bounds");
        }
    }
    // An unknown name fails with a database error whose message holds the name asked for.
    try {
        query.ParamByName("NAME");
        ADD_FAILURE();
    } catch (const EZDatabaseError& e) {
        EXPECT_NE(e.Message().find("NAME"), std::string::npos) << e.Message();
    }
}

}  // namespace

// A new text taken from the query's own copy of the old one: the copy is
// replaced only after the new text is safe.
TEST(ParamList, NewTextTakenFromTheQuerysOwnCopy) {
    // "-- a comment\n" is 13 bytes, so cutting at 13 leaves the select with its one marker.
    const std::string text = "-- a comment\nselect * from T where i = :id";
    const std::string_view tail = std::string_view(text).substr(13);
    struct Case {
        const char* name;
        std::function<void(TZQuery&)> set;
    };
    const std::vector<Case> cases = {
        {"SetSQLView", [&](TZQuery& query) { query.SetSQLView(query.SQL().substr(13)); }},
        {"SetSQL", [&](TZQuery& query) { query.SetSQL(query.SQL().substr(13)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZQuery query;
        query.SetSQL(text);
        c.set(query);
        EXPECT_EQ(query.SQL(), tail);
        ASSERT_EQ(query.ParamCount(), 1);
        EXPECT_EQ(query.ParamName(0), "id");
    }
}
