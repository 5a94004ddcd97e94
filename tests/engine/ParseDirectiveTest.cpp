// Conditional directives at parse time: their objects and the branch each statement records.

#include "ParseCase.h"

namespace {

const std::vector<ParseCase> kDirectiveCases = {
    {"then and else",
     "{$IFEXISTS select 1 from T where ID = 5}\r\nA;\r\n{$ELSE}\r\nB;\r\n{$ENDIF}",
     {{"A;", 2, 0, false}, {"B;", 4, 0, true}}},
    {"letter case of the keywords",
     "{$ifnotexists select 1 from T}\nA;\n{$else}\nB;\n{$EndIf}\nC;",
     {{"A;", 2, 0, false}, {"B;", 4, 0, true}, {"C;", 6}}},
    {"text before a brace becomes a statement",
     "{$IFEXISTS q}\nINSERT INTO T VALUES (1)\n{$ENDIF}",
     {{"INSERT INTO T VALUES (1)\n", 3, 0}}},
    {"terminator inside the braces",
     "{$IFEXISTS select 1 from T;}A;{$ENDIF}",
     {{"{$IFEXISTS select 1 from T;", 1}, {"A;", 1, 0}}},
    {"nested",
     "{$IFEXISTS q1} {$IFNOTEXISTS q2} X; {$ELSE} Y; {$ENDIF} Z; {$ENDIF}",
     {{"X;", 1, 1, false}, {"Y;", 1, 1, true}, {"Z;", 1, 0, false}}},
    {"nested in an else branch",
     "{$IFEXISTS q1} A; {$ELSE} {$IFEXISTS q2} B; {$ENDIF} C; {$ENDIF} D;",
     {{"A;", 1, 0, false}, {"B;", 1, 1, false}, {"C;", 1, 0, true}, {"D;", 1}}},
    {"nested in a negated else branch",
     "{$IFNOTEXISTS q1} {$ELSE} {$IFEXISTS q2} {$ENDIF} C; {$ENDIF}",
     {{"C;", 1, 0, true}}},
    {"braces in strings and comments",
     "INSERT INTO T VALUES ('{x}'); /* } */ -- {\n",
     {{"INSERT INTO T VALUES ('{x}');", 1}}},
    {"braces in quoted names, q-strings and comment shapes",
     "INSERT INTO \"T{\" VALUES (q'{}}'); /*/ } /*/\n",
     {{"INSERT INTO \"T{\" VALUES (q'{}}');", 1}}},
    {"alias in a directive query", "{$IFEXISTS select 1 as X from T} A; {$ENDIF} B;", {{"A;", 1, 0}, {"B;", 1}}},
    {"alias before a directive",
     "SELECT A AS B FROM T; {$IFEXISTS q} X; {$ENDIF}",
     {{"SELECT A AS B FROM T;", 1}, {"X;", 1, 0}}},

    {"blank in ENDIF", "{$IFEXISTS q}{$ENDIF }", {}, Error("Unknown sequence with \"}\" bracket at line 1, pos 21")},
    {"blank in ELSE", "{$ ELSE}", {}, Error("Unknown sequence with \"}\" bracket at line 1, pos 7")},
    {"no separator after the keyword",
     "{$IFEXISTSselect 1 from T}",
     {},
     Error("Unknown sequence with \"}\" bracket at line 1, pos 25")},
    {"not a directive", "{abc}", {}, Error("Unknown sequence with \"}\" bracket at line 1, pos 4")},
    {"else after the last endif",
     "{$IFEXISTS q} A; {$ENDIF} B; {$ELSE}",
     {{"A;", 1, 0}, {"B;", 1}},
     Error("Duplicate or floating $ELSE at line 1, pos 35")},
    {"second else",
     "{$IFEXISTS q} A; {$ELSE} B; {$ELSE} C; {$ENDIF}",
     {{"A;", 1, 0}, {"B;", 1, 0, true}},
     Error("Duplicate or floating $ELSE at line 1, pos 34")},
    {"endif alone", "{$ENDIF}", {}, Error("$ENDIF has no prepending directive at line 1, pos 7")},
    {"closing brace alone",
     "SELECT 1; }",
     {{"SELECT 1;", 1}},
     Error("Closing \"}\" bracket without having any script directive before at line 1, pos 10")},
    {"second closing brace",
     "{$IFEXISTS q} A; } B;",
     {{"A;", 1, 0}},
     Error("Closing \"}\" bracket without having any script directive before at line 1, pos 17")},
    {"directive in a block",
     "EXECUTE BLOCK AS BEGIN {$IFEXISTS q} END;",
     {},
     Error("Block not closed before directive at line 1, pos 23")},
    {"directive in a routine header",
     "CREATE PROCEDURE P AS {$IFEXISTS q}",
     {},
     Error("\"AS\" not closed before directive at line 1, pos 22")},
    {"block opened in the query",
     "{$IFEXISTS begin }",
     {},
     Error("Block not finished before $IFEXISTS/IFNOTEXISTS at line 1, pos 17")},
    {"floating endif", "{x {$ENDIF}", {{"{x ", 1}}, Error("Floating $ENDIF directive at line 1, pos 10")},
    {"state after endif",
     "{$IFEXISTS a}{x {$IFEXISTS q}{$ENDIF}",
     {{"{x ", 1, 0}},
     Error("Cannot restore state after $ENDIF directive at line 1, pos 36")},
    {"state after endif and else",
     "{$IFEXISTS a}{x {$ELSE}{$IFEXISTS q}{$ENDIF}",
     {{"{x ", 1, 0}},
     Error("Cannot restore state after $ENDIF+$ELSE directive at line 1, pos 43")},
    {"endif of an opener without its closing brace",
     "{$IFEXISTS select 1 from T\n{$ENDIF}",
     {{"{$IFEXISTS select 1 from T\n", 2}},
     "EArgumentOutOfRangeException: Argument out of range"},
    {"endif of an opener without its closing brace, inside a directive",
     "{$IFEXISTS a} A; {$IFEXISTS b B; {$ENDIF}",
     {{"A;", 1, 0}, {"{$IFEXISTS b B;", 1, 0}},
     "EArgumentOutOfRangeException: Argument out of range"},

    // End of script: directives, then blocks, strings, comments, braces.
    {"directive left open",
     "{$IFEXISTS q} A;",
     {{"A;", 1, 0}},
     Error("Directives are not closed before end of script")},
    {"directive before block",
     "{$IFEXISTS q} EXECUTE BLOCK AS BEGIN",
     {},
     Error("Directives are not closed before end of script")},
    {"block before string", "EXECUTE BLOCK AS BEGIN 'x", {}, Error("Block is not closed before end of script")},
    {"string before brace", "{ 'x", {}, Error("String is not closed before end of script")},
    {"comment before brace", "{ /* x", {}, Error("Comment is not closed before end of script")},
    {"opening brace left open", "A; {$IFEXISTS q", {{"A;", 1}}, Error("Directive is not closed before end of script")},
};

// Runs every row through ExpectParse; a failing row names itself through its trace, and the later
// rows still run because only EXPECT checks are used.
TEST(ParseDirectiveTest, Table) {
    for (const auto& c : kDirectiveCases) ExpectParse(c);
}

// The expected fields of the single directive a text parses to: query is FText, negate is true for
// IFNOTEXISTS, and line is where "{$" stands, even when the query runs on over later lines.
struct DirectiveCase {
    std::string name;
    std::string text;
    std::string query;
    bool negate;
    int line;
};

TEST(ParseDirectiveTest, DirectiveObjects) {
    // As the rows show, FText begins after the blanks, TABs and line breaks that follow the
    // keyword and keeps everything up to the closing brace, trailing blanks included. Braces
    // inside single quotes, double-quoted names, q-strings and comments do not close it, and a
    // semicolon inside stays part of the query.
    const std::vector<DirectiveCase> cases = {
        {"query after the keyword", "{$IFEXISTS select 1 from T where ID = 5}{$ENDIF}", "select 1 from T where ID = 5",
         false, 1},
        {"negated, on line 3", "A;\r\n\r\n{$IFNOTEXISTS select 1 from T}{$ENDIF}", "select 1 from T", true, 3},
        {"TAB after the keyword", "{$IfExists\tselect 1 from T}{$ENDIF}", "select 1 from T", false, 1},
        {"CR LF after the keyword", "{$IFEXISTS\r\n  select 1 from T}{$ENDIF}", "select 1 from T", false, 1},
        {"LF after the keyword", "{$IFNOTEXISTS\nselect 1\nfrom T}{$ENDIF}", "select 1\nfrom T", true, 1},
        {"blanks before the brace stay", "{$IFEXISTS   select 1 from T   }{$ENDIF}", "select 1 from T   ", false, 1},
        {"empty query", "{$IFEXISTS }{$ENDIF}", "", false, 1},
        {"quoted brace in the query", "{$IFEXISTS select 1 from T where A = '}'}{$ENDIF}",
         "select 1 from T where A = '}'", false, 1},
        {"terminator in the query", "{$IFEXISTS select 1 from T;}{$ENDIF}", "select 1 from T;", false, 1},
        {"comment shapes in the query", "{$IFEXISTS select 1 from T /*/ } /*/ where 3 /* c */*2 = 6}{$ENDIF}",
         "select 1 from T /*/ } /*/ where 3 /* c */*2 = 6", false, 1},
        {"braces in a quoted name and a q-string in the query",
         "{$IFNOTEXISTS select 1 from \"T}\" where A = q'{}}'}{$ENDIF}", "select 1 from \"T}\" where A = q'{}}'", true,
         1},
    };
    // Each case needs its own engine, because Directives() is read from the engine after the
    // parse.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIBScriptEngine engine;
        const ParseOutcome got = ParseText(engine, c.text);
        EXPECT_EQ(got.error, "");
        // ASSERT ends this case before the dereference if the parse built no directive or more
        // than one.
        ASSERT_EQ(engine.Directives().size(), 1u);
        const TIBScriptDirective& d = *engine.Directives()[0];
        EXPECT_EQ(d.FText, c.query);
        EXPECT_EQ(d.FNegate, c.negate);
        EXPECT_EQ(d.FLine, c.line);
        EXPECT_EQ(d.FIndex, 0);
        // Parsing alone leaves the directive unevaluated, with a false result.
        EXPECT_FALSE(d.FEvaluated);
        EXPECT_FALSE(d.FResult);
    }
}

// Indexes follow the order of the openers in the text, so q1, q2 and q3 get 0, 1 and 2 whether
// they stand in sequence or nested. X; lies inside both q2 and q3 and must point at the innermost
// one, q3.
TEST(ParseDirectiveTest, EveryDirectiveGetsItsIndex) {
    TIBScriptEngine engine;
    ParseText(engine, "{$IFEXISTS q1}{$ENDIF}{$IFEXISTS q2}{$IFNOTEXISTS q3} X; {$ENDIF}{$ENDIF}");
    ASSERT_EQ(engine.Directives().size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(engine.Directives()[i]->FIndex, i);
        EXPECT_EQ(engine.Directives()[i]->FText, "q" + std::to_string(i + 1));
    }
    ASSERT_EQ(engine.Statements().size(), 1u);
    // Compared by address: the statement must point at the very directive object that the engine
    // holds.
    EXPECT_EQ(engine.Statements()[0]->FDirective, engine.Directives()[2].get());
}

}  // namespace
