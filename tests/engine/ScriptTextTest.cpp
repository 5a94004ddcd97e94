// The parser's text routines.

#include <gtest/gtest.h>

#include <tuple>

#include "ParseCase.h"
#include "engine/ScriptText.h"

namespace {

TEST(ScriptTextTest, LeadingCommentsLength) {
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"  /* a */ -- b\r\nX", "X"},
        {"/*/ x */Y", "Y"},
        {"/*/ x /*/ /**/ /***/Y", "Y"},
        {"/* a */*/Y", "*/Y"},
        {"/*/", ""},
        {"/* unclosed", ""},
        {"-- only", ""},
        {"-- a\nX -- c", "X -- c"},
        {"\t\r\nX /* c */", "X /* c */"},
        {"- -X", "- -X"},
    };
    // clang-format on
    for (const auto& [text, rest] : cases) {
        // Taking the substring from the returned length checks that the length stops exactly
        // before the first byte that is neither whitespace nor comment; for "-- only" it equals
        // the size, leaving "".
        EXPECT_EQ(text.substr(LeadingCommentsLength(text)), rest) << text;
    }
}

// Matching ignores letter case, and a keyword's trailing space accepts a tab, CR or LF but not a
// letter or the end of the text; "{$ELSE}" must match exactly.
TEST(ScriptTextTest, TextAtOffsetIs) {
    struct Case {
        std::string text;
        int64_t offset;
        std::string keyword;
        bool is;
    };
    const std::vector<Case> cases = {
        {"A;{$IFEXISTS q}", 2, "{$IFEXISTS ", true},
        {"A;{$ifexists\tq}", 2, "{$IFEXISTS ", true},
        {"{$IFEXISTS\rq}", 0, "{$IFEXISTS ", true},
        {"{$IFEXISTS\nq}", 0, "{$IFEXISTS ", true},
        {"{$IFEXISTSq}", 0, "{$IFEXISTS ", false},
        {"{$IFEXISTS", 0, "{$IFEXISTS ", false},
        {"{$else}", 0, "{$ELSE}", true},
        {"{$ELSE }", 0, "{$ELSE}", false},
    };
    for (const auto& c : cases) EXPECT_EQ(TextAtOffsetIs(c.text, {1, 0, c.offset}, c.keyword), c.is) << c.text;
}

// The load names a byte's place as the parser's own messages do.
TEST(ScriptTextTest, PointAtOffsetCountsAsTheParser) {
    // The prefixes cover CR LF, LF alone, CR alone, mixed breaks and breaks inside a quoted
    // string, so PointAtOffset must count lines the way the parser does.
    for (const std::string prefix : {"", "A;", "A;\r\n", "A;\n", "A;\r", "\n\r", "\r\r\n\n", "'a\nb\r\nc' X;\r\n  "}) {
        const std::string text = prefix + "*/";
        const TStreamPoint point = PointAtOffset(text, text.size() - 1);
        EXPECT_EQ(point.Offset, static_cast<int64_t>(text.size() - 1));
        const ParseOutcome parsed = ParseText(text);
        EXPECT_EQ(parsed.error, Error("Comments are closed without been opened " + PositionText(point)))
            << testing::PrintToString(text);
    }
}

TEST(ScriptTextTest, StartsRoutineDefinition) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"CREATE PROCEDURE P", true},
        {"create or alter trigger T", true},
        {"RECREATE FUNCTION F", true},
        {"ALTER PACKAGE BODY X", true},
        {"EXECUTE BLOCK(X INT = ?)", true},
        {" /* a */\n-- b\nCREATE\r\n  PROCEDURE P", true},
        {"CREATE /* x */ PROCEDURE P", true},
        {"CREATE--x\nOR/* y */ALTER\nTRIGGER T", true},
        {"EXECUTE/**/BLOCK AS", true},
        {"CREATE VIEW V", false},
        {"CREATE OR REPLACE PROCEDURE P", false},
        {"EXECUTE PROCEDURE P", false},
        {"CREATEPROCEDURE P", false},
        {"CREATE PROCEDURES", false},
        {"SELECT 1", false},
        {"{$IFEXISTS CREATE PROCEDURE", false},
        {"", false},
    };
    // CREATE OR REPLACE does not count, and comments may sit before and between the words.
    for (const auto& [text, routine] : cases) EXPECT_EQ(StartsRoutineDefinition(text), routine) << text;
}

TEST(ScriptTextTest, StartsWithWord) {
    const std::vector<std::tuple<std::string, std::string, bool>> cases = {
        {"create procedure P", "CREATE", true},
        {"ReCreate\nPROCEDURE P", "RECREATE", true},
        {"EXECUTE(", "EXECUTE", true},
        {"alter", "ALTER", true},
        {"CREATED X", "CREATE", false},
        {"CREATE_X", "CREATE", false},
        {"EXECUTE\xC3\xA9", "EXECUTE", false},
        {" CREATE", "CREATE", false},
        {"CREAT", "CREATE", false},
    };
    // A letter, underscore or non-ASCII byte after the word continues it, and leading whitespace
    // is not skipped.
    for (const auto& [text, word, starts] : cases) EXPECT_EQ(StartsWithWord(text, word), starts) << text;
}

}  // namespace
