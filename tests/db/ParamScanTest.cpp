// Marker recognition, without a database.
#include <gtest/gtest.h>

#include "db/ParamScan.h"

namespace {

struct ScanCase {
    const char* text;
    const char* serverText;
    std::vector<std::string> names;
};

TEST(ParamScan, MarkersOutsideQuotesAndComments) {
    const ScanCase cases[] = {
        {"select * from t where id = :ID", "select * from t where id = ?", {"ID"}},
        {"insert into t(a,b) values (:a,:B)", "insert into t(a,b) values (?,?)", {"a", "B"}},
        {"values (:x, :x)", "values (?, ?)", {"x", "x"}},
        {"select ':no' from t", "select ':no' from t", {}},
        {"select 'it''s :no', :yes from t", "select 'it''s :no', ? from t", {"yes"}},
        {"select \":no\" from t", "select \":no\" from t", {}},
        {"select 1 -- :no\n, :yes", "select 1 -- :no\n, ?", {"yes"}},
        {"select /* :no */ :yes", "select /* :no */ ?", {"yes"}},
        {"select q'{:no}' , :yes", "select q'{:no}' , ?", {"yes"}},
        {"select 'unterminated :no", "select 'unterminated :no", {}},
        {"a : b, :é1", "a : b, ?", {"é1"}},
        {"where x = :p1_$", "where x = ?", {"p1_$"}},
        {"", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto scanned = vesk::db::scanParams(c.text);
        EXPECT_EQ(scanned.serverText, c.serverText);
        EXPECT_EQ(scanned.names, c.names);
    }
}

}  // namespace
