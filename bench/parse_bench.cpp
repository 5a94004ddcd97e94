// Parse speed against the floor: a plain byte loop over the same text that
// tracks only quotes and comments.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "engine/ScriptEngine.h"

namespace {

using Clock = std::chrono::steady_clock;

// Mostly block comments, line comments and long string literals.
std::string commentHeavyScript(size_t size) {
    // One pass of the loop adds about 10 KB. The loop stops only after size is passed, so the text
    // can go past size by up to one pass, and the extra 16384 in reserve covers that.
    const std::string blockComment = "/*" + std::string(2000, 'c') + "\n" + std::string(2000, 'd') + " */\n";
    std::string lineComments;
    // The semicolons and keywords in these comments must not be taken for statement ends.
    for (int i = 0; i < 20; ++i) lineComments += "-- " + std::string(100, 'l') + " ; begin end\n";
    // The literal holds a doubled quote and comment markers, which a scanner has to read as string
    // content.
    const std::string literal = std::string(4000, 's') + "; it''s -- /* */";
    std::string text;
    text.reserve(size + 16384);
    for (int n = 0; text.size() < size; ++n) {
        text += blockComment;
        text += lineComments;
        // n makes every row's ID different.
        text += "INSERT INTO NOTES (ID, BODY) VALUES (" + std::to_string(n) + ", '" + literal + "');\n";
    }
    return text;
}

// Short statements, with a few SET TERM sections and PSQL bodies.
std::string shortStatementScript(int statements) {
    std::string text;
    int count = 0;
    for (int n = 0; count < statements; ++n) {
        // Out of each 20000 pieces there is one SET TERM procedure and one EXECUTE BLOCK, and the
        // rest are INSERTs. With 200000 statements that gives 10 procedures and 10 blocks.
        if (n % 20000 == 19999) {
            text += "SET TERM ^ ;\nCREATE OR ALTER PROCEDURE P" + std::to_string(n) +
                    " (A INTEGER) RETURNS (B INTEGER)\nAS\nDECLARE VARIABLE X INTEGER;\nBEGIN\n"
                    "  X = CASE WHEN A > 0 THEN A ELSE 0 END;\n  IF (X > 1) THEN\n  BEGIN\n    B = X;\n"
                    "    SUSPEND;\n  END\nEND^\nSET TERM ; ^\n";
            ++count;
        } else if (n % 20000 == 9999) {
            text += "EXECUTE BLOCK AS DECLARE I INTEGER; BEGIN I = 0; WHILE (I < 10) DO BEGIN I = I + 1; END END;\n";
            ++count;
        } else {
            text += "INSERT INTO T (ID, NAME) VALUES (" + std::to_string(n) + ", 'name " + std::to_string(n) + "');\n";
            ++count;
        }
    }
    return text;
}

// The floor: what any scanner must do at least.
size_t floorLoop(const std::string& text) {
    enum { Normal, String, BlockComment, LineComment } state = Normal;
    char prev = 0;
    size_t terminators = 0;
    for (char ch : text) {
        switch (state) {
            case Normal:
                if (prev == '/' && ch == '*')
                    state = BlockComment;
                else if (prev == '-' && ch == '-')
                    state = LineComment;
                else if (ch == '\'')
                    state = String;
                else if (ch == ';')
                    ++terminators;
                break;
            case String:
                if (ch == '\'') state = Normal;
                break;
            case BlockComment:
                if (prev == '*' && ch == '/') state = Normal;
                break;
            case LineComment:
                if (ch == '\n') state = Normal;
                break;
        }
        prev = ch;
    }
    return terminators;
}

template <class F>
double bestSeconds(int runs, F&& run) {
    // The fastest run is kept because it is the one least disturbed by other load.
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

void measure(const char* name, const std::string& text, int runs) {
    TIBScriptEngine engine;
    engine.SetScriptText(text);
    size_t statements = 0;
    const double parse = bestSeconds(runs, [&] {
        // Clear runs before every parse so that statements do not pile up across runs. The count
        // reported comes from the last run.
        engine.Clear();
        engine.ParseScript();
        statements = engine.Statements().size();
    });
    // Writing to the volatile sink keeps the floor loop's result in use, so the compiler cannot
    // drop the call.
    volatile size_t sink = 0;
    const double floor = bestSeconds(runs, [&] { sink = sink + floorLoop(text); });
    const double mb = static_cast<double>(text.size()) / (1024.0 * 1024.0);
    std::printf("%s: %.1f MB, %zu statements\n", name, mb, statements);
    std::printf("  ParseScript: %8.1f MB/s  %12.0f statements/s  (%.3f s)\n", mb / parse, statements / parse, parse);
    std::printf("  floor loop:  %8.1f MB/s  %12.0f statements/s  (%.3f s)\n", mb / floor, statements / floor, floor);
    // This is the floor's time divided by the parse time: 1.0 means equal speed and 0.5 means
    // half.
    std::printf("  ParseScript runs at %.2f of the floor's speed\n", floor / parse);
}

}  // namespace

int main() {
    // 50 MiB of text, best of 7 runs each.
    measure("(a) comments and long literals", commentHeavyScript(50u * 1024u * 1024u), 7);
    measure("(b) short statements", shortStatementScript(200000), 7);
    return 0;
}
