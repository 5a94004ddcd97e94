// A real schema script splits into exactly the statements a person reads in it.

#include <gtest/gtest.h>

#include "ParseCase.h"
#include "RealScript.h"

namespace {

// Builds the expected split from kRealStatements with each LF turned into the given break. Lines
// stay as written, with no directive and no else branch.
std::vector<ParsedStatement> expected(const std::string& lineBreak) {
    std::vector<ParsedStatement> out;
    for (const auto& s : kRealStatements) {
        std::string sql;
        for (char c : s.sql) {
            if (c == '\n')
                sql += lineBreak;
            else
                sql += c;
        }
        out.push_back({sql, s.line});
    }
    return out;
}

// Applies the same LF conversion to the whole script text.
std::string withLineBreaks(const std::string& text, const std::string& lineBreak) {
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += lineBreak;
        else
            out += c;
    }
    return out;
}

TEST(ParseRealScriptTest, SplitsAsWritten) {
    // A CR LF must count as one line break, so both forms expect the same line numbers.
    for (const std::string lineBreak : {"\n", "\r\n"}) {
        SCOPED_TRACE(lineBreak == "\n" ? "LF" : "CR LF");
        const ParseOutcome got = ParseText(withLineBreaks(RealScript(), lineBreak));
        EXPECT_EQ(got.error, "");
        EXPECT_EQ(got.statements, expected(lineBreak));
    }
}

}  // namespace
