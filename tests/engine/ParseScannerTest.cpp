// Splitting at the terminator: comments, strings, SET TERM, lines and positions.

#include "ParseCase.h"

namespace {

const std::vector<ParseCase> kScannerCases = {
    {"empty text", "", {}},
    {"lines counted at CR LF",
     "SELECT 1 FROM A;\r\n\r\nSELECT 2 FROM B;",
     {{"SELECT 1 FROM A;", 1}, {"SELECT 2 FROM B;", 3}}},
    {"statement over two lines keeps its line break", "SELECT 1\r\nFROM A;", {{"SELECT 1\r\nFROM A;", 2}}},
    {"lone semicolon", ";", {{";", 1}}},
    {"semicolon after a statement", "SELECT 1;;", {{"SELECT 1;", 1}, {";", 1}}},
    {"comment then semicolon", "/* c */;", {{";", 1}}},
    {"empty statement under another terminator", "SET TERM ^ ;\r\n^ ^", {}},
    {"terminator in a string", "SELECT 'a;b' FROM A;", {{"SELECT 'a;b' FROM A;", 1}}},
    {"doubled quote", "SELECT 'it''s;' FROM A;", {{"SELECT 'it''s;' FROM A;", 1}}},
    {"terminator in double quotes splits", "SELECT \"a;b\" FROM A;", {{"SELECT \"a;", 1}, {"b\" FROM A;", 1}}},
    {"leading line comment", "-- a;b\r\nSELECT 1 FROM A;", {{"SELECT 1 FROM A;", 2}}},
    {"inner block comment stays", "SELECT 1 /* a; b */ FROM A;", {{"SELECT 1 /* a; b */ FROM A;", 1}}},
    {"inner line comment stays", "SELECT 1 -- c;\r\n;", {{"SELECT 1 -- c;\r\n;", 2}}},
    {"leading block comment stripped", "/* x -- y */ SELECT 1 FROM A;", {{"SELECT 1 FROM A;", 1}}},
    {"leading blanks and lines stripped", "  \r\n\t SELECT 1;", {{"SELECT 1;", 2}}},
    {"slash star slash is a whole comment",
     "/*/ x */",
     {},
     Error("Comments are closed without been opened at line 1, pos 7")},
    {"closing a comment that is not open, next line",
     "SELECT 1;\r\n*/",
     {{"SELECT 1;", 1}},
     Error("Comments are closed without been opened at line 2, pos 4")},
    {"closing a comment that is not open, same line",
     "SELECT 2 */ 3;",
     {},
     Error("Comments are closed without been opened at line 1, pos 10")},
    {"statements before an error stay",
     "SELECT 1; SELECT 2; */",
     {{"SELECT 1;", 1}, {"SELECT 2;", 1}},
     Error("Comments are closed without been opened at line 1, pos 21")},
    {"closing byte of a comment opens the next", "SELECT 1 /* a */*/ FROM A;", {{"SELECT 1 /* a */*/ FROM A;", 1}}},
    {"comment markers in a string", "SELECT '*/ -- /*' FROM A;", {{"SELECT '*/ -- /*' FROM A;", 1}}},
    {"quote in a block comment", "/* it's */ SELECT 1;", {{"SELECT 1;", 1}}},
    {"quote and closer in a line comment", "-- it's */\nSELECT 1;", {{"SELECT 1;", 2}}},
    {"trailing line comment dropped", "SELECT 1 FROM A; -- tail\r\n", {{"SELECT 1 FROM A;", 1}}},
    {"trailing line comment without line break", "SELECT 1; -- tail", {{"SELECT 1;", 1}}},
    {"NUL byte is text", std::string("SELECT 1\0;", 10), {{std::string("SELECT 1\0;", 10), 1}}},

    // LF alone is a line break.
    {"LF lines", "SELECT 1 FROM A;\nSELECT 2 FROM B;", {{"SELECT 1 FROM A;", 1}, {"SELECT 2 FROM B;", 2}}},
    {"line comment ends at LF", "-- note\nSELECT 1 FROM A;", {{"SELECT 1 FROM A;", 2}}},
    {"LF position",
     "SELECT 1;\n*/",
     {{"SELECT 1;", 1}},
     Error("Comments are closed without been opened at line 2, pos 3")},
    {"lone CR position",
     "SELECT 1;\r*/",
     {{"SELECT 1;", 1}},
     Error("Comments are closed without been opened at line 2, pos 3")},
    {"LF CR is two line breaks", "\n\rSELECT 1;", {{"SELECT 1;", 3}}},
    {"LF in a string counts", "SELECT 'a\nb\nc' FROM A;", {{"SELECT 'a\nb\nc' FROM A;", 3}}},

    // Nothing vanishes at the end of the script.
    {"unclosed string", "SELECT 'abc FROM A; SELECT 2 FROM B;", {}, Error("String is not closed before end of script")},
    {"unclosed block comment",
     "SELECT 1; /* open",
     {{"SELECT 1;", 1}},
     Error("Comment is not closed before end of script")},
    {"string reported before comment", "/* a */ 'x /*", {}, Error("String is not closed before end of script")},
    {"no terminator", "SELECT 1 FROM A", {}, Error("Statement is not terminated before end of script")},
    {"last statement without terminator",
     "SELECT 1 FROM A;\r\nINSERT INTO A VALUES (2)",
     {{"SELECT 1 FROM A;", 1}},
     Error("Statement is not terminated before end of script")},
    {"script ends under another terminator",
     "SET TERM ^ ;\nSELECT 1 FROM A^\nSELECT 2 FROM B;\n",
     {{"SELECT 1 FROM A", 2}},
     Error("Statement is not terminated before end of script")},
    {"lone semicolon at the end under another terminator",
     "SET TERM ^ ;\nSELECT 1 FROM A^\n;",
     {{"SELECT 1 FROM A", 2}},
     Error("Statement is not terminated before end of script")},
    {"SET TERM without terminator at the end",
     "SELECT 1;\nSET TERM ^",
     {{"SELECT 1;", 1}},
     Error("Statement is not terminated before end of script")},
    {"text after a trailing comment",
     "SELECT 1; -- tail\nX",
     {{"SELECT 1;", 1}},
     Error("Statement is not terminated before end of script")},
    {"blanks, line breaks and comments at the end", "SELECT 1; \t\r\n-- a\r\n/* b */ \n--", {{"SELECT 1;", 1}}},

    // SET TERM.
    {"SET TERM round trip",
     "SET TERM ^ ;\r\nSELECT 1 FROM A^\r\nSET TERM ; ^\r\nSELECT 2 FROM B;\r\n",
     {{"SELECT 1 FROM A", 2}, {"SELECT 2 FROM B;", 4}}},
    {"set term in lower case", "set term ^ ;\r\nSELECT 1^", {{"SELECT 1", 2}}},
    {"SET TERM without blank before terminator", "Set Term ^;\nSELECT 1^", {{"SELECT 1", 2}}},
    {"SET TERM after a comment", "/* c */ SET TERM ^ ;\nSELECT 1; SELECT 2^", {{"SELECT 1; SELECT 2", 2}}},
    {"SET TERM ;^ back to the semicolon",
     "SET TERM ^ ;\r\nSELECT 1 FROM A^\r\nSET TERM ;^\r\nSELECT 2 FROM B;\r\n",
     {{"SELECT 1 FROM A", 2}, {"SELECT 2 FROM B;", 4}}},
    {"TAB after TERM", "SET TERM\t^ ;\nSELECT 1^", {{"SELECT 1", 2}}},
    {"two blanks between SET and TERM", "SET TERM ^ ;\nSET  TERM ; ^\nSELECT 1;", {{"SELECT 1;", 3}}},
    {"terminators on the next line",
     "set term\n^ ;\nSELECT 1^\nSET TERM\r\n;^\nSELECT 2;",
     {{"SELECT 1", 3}, {"SELECT 2;", 6}}},
    {"SET and TERM on two lines", "SET\r\nTERM ^ ;\r\nSELECT 1^", {{"SELECT 1", 3}}},
    {"from one other terminator to the next", "SET TERM ^ ;\nSET TERM ! ^\nSELECT 1!", {{"SELECT 1", 3}}},
    {"SET TERM before a directive", "SET TERM ^ {$IFEXISTS q}SELECT 1^{$ENDIF}", {{"SELECT 1", 1, 0}}},
    {"no blank after TERM is no SET TERM", "SET TERM^ ;", {{"SET TERM^ ;", 1}}},
    {"a comment between SET and TERM is no SET TERM", "SET /* x */ TERM ^ ;", {{"SET /* x */ TERM ^ ;", 1}}},
    {"SET TERMINATOR is no SET TERM", "SET TERMINATOR ^ ;", {{"SET TERMINATOR ^ ;", 1}}},
    {"two-byte terminator", "SET TERM ^^ ;", {}, Error("Multisymbol TERMs are not supported at line 1, pos 12")},
    {"two other bytes", "SET TERM !! ;", {}, Error("Multisymbol TERMs are not supported at line 1, pos 12")},
    {"a character of two bytes",
     "SET TERM \xC2\xA7 ;",
     {},
     Error("Multisymbol TERMs are not supported at line 1, pos 12")},
    {"no terminator given", "SET TERM ;", {}, Error("Multisymbol TERMs are not supported at line 1, pos 9")},
    {"no terminator given, semicolon after",
     "SET TERM ;^",
     {},
     Error("Multisymbol TERMs are not supported at line 1, pos 9")},
    {"no terminator given under another terminator",
     "SET TERM ^ ;\nSET TERM ^",
     {},
     Error("Multisymbol TERMs are not supported at line 2, pos 11")},
    {"braces are directive bytes, not text", "SELECT '{' FROM A;", {{"SELECT '{' FROM A;", 1}}},
};

TEST(ParseScannerTest, Table) {
    // Each row parses in a new engine, so no terminator or statement carries over from an earlier
    // row.
    for (const auto& c : kScannerCases) ExpectParse(c);
}

// After a parse that ended with "^" as the terminator, Clear and a new text on the same engine
// must split at ";" again, not at the "^" left behind.
TEST(ParseScannerTest, EveryParseStartsWithTheSemicolon) {
    TIBScriptEngine engine;
    // The outcome is unused; only the state this parse leaves in the engine matters.
    ParseText(engine, "SET TERM ^ ;\nSELECT 1^");
    engine.Clear();
    const ParseOutcome again = ParseText(engine, "SELECT 2;");
    // Exactly one statement is expected: nothing from the first parse is left in Statements(), and
    // the ";" stays in the text as it does for the default terminator.
    EXPECT_EQ(again.statements, (std::vector<ParsedStatement>{{"SELECT 2;", 1}}));
}

}  // namespace
