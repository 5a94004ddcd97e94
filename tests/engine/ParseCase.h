/*
 * Runs the script engine's parser on a text with no database attached and turns what it built into
 * plain values that tests can compare and print. ParseText sets the text, calls ParseScript, turns
 * a thrown Exception into "<class>: <message>" and then reads the statements anyway, so a failed
 * parse still shows the statements split before the failure. ExpectParse checks one ParseCase row
 * this way, with the row's name as a trace. Error gives the expected error text for rows whose
 * failure is a plain Exception.
 */
#pragma once
// Parsing a script text without a database, and what a parse gave.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "engine/ScriptEngine.h"

struct ParsedStatement {
    std::string sql;
    int line = 0;
    int directive = -1;  // index of the statement's directive, -1 for none
    bool inElse = false;

    bool operator==(const ParsedStatement&) const = default;
};

// Lets gtest print a mismatching statement, with the SQL quoted so that line breaks and NUL bytes
// show.
inline std::ostream& operator<<(std::ostream& os, const ParsedStatement& s) {
    return os << "{" << testing::PrintToString(s.sql) << ", line " << s.line << ", directive " << s.directive
              << (s.inElse ? ", else" : "") << "}";
}

struct ParseOutcome {
    std::vector<ParsedStatement> statements;
    std::string error;  // "" when the parse succeeded, else "<class>: <message>"
};

inline std::vector<ParsedStatement> StatementsOf(const TIBScriptEngine& engine) {
    std::vector<ParsedStatement> out;
    for (const auto& s : engine.Statements()) {
        // A statement outside every directive has a null FDirective and records -1.
        out.push_back({std::string(s->FSQL), s->FLine, s->FDirective ? s->FDirective->FIndex : -1, s->FInElse});
    }
    return out;
}

inline ParseOutcome ParseText(TIBScriptEngine& engine, const std::string& text) {
    ParseOutcome outcome;
    engine.SetScriptText(text);
    try {
        engine.ParseScript();
    } catch (const Exception& e) {
        outcome.error = std::string(e.ClassName()) + ": " + e.Message();
    }
    outcome.statements = StatementsOf(engine);
    return outcome;
}

inline ParseOutcome ParseText(const std::string& text) {
    TIBScriptEngine engine;
    return ParseText(engine, text);
}

// One row of a parse table.
struct ParseCase {
    std::string name;
    std::string text;
    std::vector<ParsedStatement> statements;
    std::string error = "";
};

inline void ExpectParse(const ParseCase& c) {
    SCOPED_TRACE(c.name);
    const ParseOutcome got = ParseText(c.text);
    EXPECT_EQ(got.statements, c.statements);
    EXPECT_EQ(got.error, c.error);
}

inline std::string Error(const std::string& message) { return "Exception: " + message; }
