// The block tracker: a keyword watcher on the end of the statement being built.
// BEGIN/CASE ... END blocks and routine headers (AS up to the body's BEGIN)
// keep terminators inside them from completing the statement.

#include <string_view>

#include "common/Exceptions.h"
#include "engine/BlockKeywords.h"
#include "engine/ScriptParser.h"
#include "engine/ScriptText.h"

void TScriptParser::TrackBlock() {
    // An END whose terminator was just taken has been counted at that terminator.
    if (FollowsTakenTerm) return;
    const std::string_view pending = Pending.View();
    const size_t n = pending.size();  // its last byte is the one just read, which ends the word before it
    if (n < 2 || !kKeywordEnds[static_cast<unsigned char>(pending[n - 2])]) return;

    const TBlockKeywordWord* counted = nullptr;
    for (const auto& word : kBlockKeywords) {
        const size_t k = word.letters.size();
        if (n < k + 1 || !SpellsKeyword(pending.substr(n - 1 - k, k), word.letters)) continue;
        // The start of the statement is a boundary too.
        if (n >= k + 2 && !IsBoundary(pending[n - 2 - k])) continue;
        counted = &word;
        break;
    }
    if (counted == nullptr) return;
    // CASE [IN]SENSITIVE in a collation's definition opens no expression.
    if (counted->keyword == TBlockKeyword::Case && StatementHead() == TStatementHead::Collation) return;

    const bool atTerm = Ch == Term;
    const bool wasInBlock = InBlock();
    bool taken = false;
    switch (counted->keyword) {
        case TBlockKeyword::Begin:
            // The routine's body begins: its header no longer holds the statement.
            AfterAs = false;
            BodyStarted = true;
            Blocks.push_back(TBlockKind::Begin);
            break;
        case TBlockKeyword::Case: Blocks.push_back(TBlockKind::Case); break;
        case TBlockKeyword::End: {
            if (Blocks.empty()) {
                // The message shows the text without the terminator after the END.
                if (atTerm) Pending.RemoveLast();
                throw Exception("END of block without mating BEGIN " + PositionText(CurPoint) +
                                ", query: " + std::string(Pending.View()));
            }
            const bool closesCase = Blocks.back() == TBlockKind::Case;
            Blocks.pop_back();
            // PSQL wants the terminator after a CASE expression inside a block; it
            // goes after a BEGIN block and after the outermost block.
            if (atTerm && !(closesCase && InBlock())) {
                Pending.RemoveLast();
                taken = true;
            }
            break;
        }
        case TBlockKeyword::As:
            if (InRoutineHeader()) AfterAs = true;
            break;
    }

    TermTaken = taken;
    if (wasInBlock && !InBlock() && taken) AddStatement();
}

// AS opens the header region only in a routine definition, and only before its body.
bool TScriptParser::InRoutineHeader() { return !BodyStarted && StatementHead() == TStatementHead::Routine; }

// Taken once per statement, at its first AS or CASE: the words that decide
// stand before either.
TScriptParser::TStatementHead TScriptParser::StatementHead() {
    if (Head == TStatementHead::Unknown) {
        const std::string_view pending = Pending.View();
        Head = StartsRoutineDefinition(pending)     ? TStatementHead::Routine
               : StartsCollationDefinition(pending) ? TStatementHead::Collation
                                                    : TStatementHead::Other;
    }
    return Head;
}
