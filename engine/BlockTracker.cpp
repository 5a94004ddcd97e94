// The block tracker: a keyword watcher on the end of the statement being built.
// BEGIN/CASE ... END blocks and routine headers (AS up to the body's BEGIN)
// keep terminators inside them from completing the statement.

#include <algorithm>
#include <string_view>

#include "common/Exceptions.h"
#include "common/TextCase.h"
#include "engine/BlockKeywords.h"
#include "engine/ScriptParser.h"
#include "engine/ScriptText.h"

namespace {

constexpr size_t kTailLength = 8;

// The last bytes of the statement text in upper case. ASCII goes through a
// stack buffer; other text takes the locale's mapping, whose result may differ
// in length, so every position counts from the end.
class TTail {
public:
    explicit TTail(std::string_view pending) {
        const std::string_view raw = pending.substr(pending.size() - std::min(kTailLength, pending.size()));
        for (size_t i = 0; i < raw.size(); ++i) {
            const auto c = static_cast<unsigned char>(raw[i]);
            if (c >= 0x80) {
                upper_ = UpperCase(raw);
                view_ = upper_;
                return;
            }
            ascii_[i] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        view_ = std::string_view(ascii_, raw.size());
    }
    TTail(const TTail&) = delete;
    TTail& operator=(const TTail&) = delete;

    // Whether the rule's letters stand right before the last byte, with an allowed byte before them.
    bool hasBeforeLast(const TBlockKeywordRule& rule) const {
        const size_t n = view_.size(), k = rule.letters.size();
        if (n < k + 1 || view_.substr(n - 1 - k, k) != rule.letters) return false;
        const auto before = static_cast<unsigned char>(n >= k + 2 ? view_[n - k - 2] : ' ');
        return rule.before[before];
    }

private:
    char ascii_[kTailLength];
    std::string upper_;
    std::string_view view_;
};

}  // namespace

void TScriptParser::TrackBlock() {
    const auto last = static_cast<unsigned char>(Ch);
    const bool atTerm = Ch == Term;
    if (!kKeywordFollowers[last] && !atTerm) return;
    const std::string_view pending = Pending.View();
    if (pending.size() < 2 || !MayEndKeyword(static_cast<unsigned char>(pending[pending.size() - 2]))) return;

    const TTail tail(pending);
    const TBlockKeywordRule* counted = nullptr;
    for (const auto& rule : kBlockKeywords) {
        const bool isEnd = rule.keyword == TBlockKeyword::End;
        if (!rule.after[last] && !(isEnd && atTerm)) continue;
        // An END whose terminator was just taken has counted already.
        if (isEnd && FollowsTakenTerm) continue;
        if (tail.hasBeforeLast(rule)) {
            counted = &rule;
            break;
        }
    }
    if (counted == nullptr) return;
    // CASE [IN]SENSITIVE in a collation's definition opens no expression.
    if (counted->keyword == TBlockKeyword::Case && StatementHead() == TStatementHead::Collation) return;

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
