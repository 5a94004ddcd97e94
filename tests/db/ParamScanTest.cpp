// Marker recognition, without a database.
#include <gtest/gtest.h>

#include "db/ParamScan.h"

namespace {

// One scan case: the query text, the text the server gets once each marker becomes "?", and the
// marker names in order of appearance, a repeated name listed each time it appears.
struct ScanCase {
    const char* text;
    const char* serverText;
    std::vector<std::string> names;
};

// Quotes, doubled quotes, q'…' strings and comments hide markers, and a quote or q'…' string left
// open hides everything after it; a colon followed by a space, as in "a : b", is no marker, while
// "é1" and "p1_$" are whole names.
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
        {"select 'a''b', \"c\"\"d\", q'<a>b>' , :p", "select 'a''b', \"c\"\"d\", q'<a>b>' , ?", {"p"}},
        {"select /*/ :no */ :yes", "select /*/ :no */ ?", {"yes"}},
        {"select q'x:nox' || :yes", "select q'x:nox' || ?", {"yes"}},
        {"select 1 --\r:yes", "select 1 --\r?", {"yes"}},
        {"select q'{:no}", "select q'{:no}", {}},
        // A byte belongs to one comment marker, as the script splitter reads them.
        {"select /*/ :no /*/ :yes", "select /*/ :no /*/ ?", {"yes"}},
        {"select 3 /* c */*:yes, /**/:yes2", "select 3 /* c */*?, /**/?", {"yes", "yes2"}},
        {"select \"a:no\", xq'a:no', :yes", "select \"a:no\", xq'a:no', ?", {"yes"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Markers are read from the text alone; nameIn cuts each name back out of the same text,
        // so both checks below must be given c.text.
        const auto markers = vesk::db::findParamMarkers(c.text);
        std::vector<std::string> names;
        for (const auto& marker : markers) names.emplace_back(marker.nameIn(c.text));
        // serverTextOf keeps every byte outside the markers: "values (:x, :x)" becomes "values (?,
        // ?)" with the name x listed twice.
        EXPECT_EQ(vesk::db::serverTextOf(c.text, markers), c.serverText);
        EXPECT_EQ(names, c.names);
    }
}

}  // namespace
