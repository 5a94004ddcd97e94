#include "engine/ScriptParser.h"

#include <array>
#include <utility>

#include "common/Exceptions.h"
#include "common/TextCase.h"
#include "engine/BlockKeywords.h"
#include "engine/ScriptText.h"

namespace {
constexpr char CR = '\r';
constexpr char LF = '\n';

// Per state, the bytes that can change something; every other byte is only
// appended, so runs of them go in one piece. In Normal the terminator stops a
// run too, and so does a byte that ends a word when the byte before it may
// end a block keyword (the block tracker's own first test).
constexpr TByteSet kNormalStops = Bytes("/*-'\"{}\r\n");
constexpr TByteSet kStringStops = Bytes("'\r\n");
constexpr TByteSet kQuotedNameStops = Bytes("\"\r\n");
constexpr TByteSet kBlockCommentStops = Bytes("/\r\n");
constexpr TByteSet kLineCommentStops = Bytes("\r\n");

constexpr TByteSet kWordBytes = [] {
    TByteSet set{};
    for (size_t i = 0; i < set.size(); ++i) set[i] = IsWordByte(static_cast<unsigned char>(i));
    return set;
}();

}  // namespace

TScriptParser::TScriptParser(const TTextStream& script, TIBScriptStatementList& statements,
                             TIBScriptDirectiveList& directives)
    : Text(script.Text()), Statements(statements), Directives(directives), Pending(script.Text()) {
    Statements.KeepScript(script.Holder());
}

void TScriptParser::Run() {
    const auto size = static_cast<int32_t>(Text.size());
    int32_t offset = 0;
    while (offset < size) {
        const int32_t run = TermTaken ? 0 : PlainRun(offset);
        if (run > 0) {
            Pending.Append(static_cast<size_t>(offset), static_cast<size_t>(run));
            offset += run;
            Prev = Text[static_cast<size_t>(offset - 1)];
            CurPoint.Pos += run;
            continue;
        }
        CurPoint.Offset = offset;
        ScanByte(offset);
        ++offset;
    }
    FinishScript();
}

int32_t TScriptParser::PlainRun(int32_t offset) const {
    const auto size = static_cast<int32_t>(Text.size());
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(Text.data());
    const auto stopsIn = [&](const TByteSet& stops) {
        int32_t i = offset;
        while (i < size && !stops[bytes[i]]) ++i;
        return i - offset;
    };
    switch (State) {
        case TScanState::Normal: {
            const auto term = static_cast<unsigned char>(Term);
            int32_t i = offset;
            for (; i < size; ++i) {
                const unsigned char b = bytes[i];
                if (kNormalStops[b] || b == term) break;
                if (!kWordBytes[b] && i > 0 && kKeywordEnds[bytes[i - 1]]) break;
            }
            return i - offset;
        }
        case TScanState::String:
        case TScanState::QString: return stopsIn(kStringStops);
        case TScanState::QuotedName: return stopsIn(kQuotedNameStops);
        case TScanState::QStringOpen: return 0;
        case TScanState::BlockComment: return stopsIn(kBlockCommentStops);
        case TScanState::LineComment: return stopsIn(kLineCommentStops);
    }
    return 0;
}

void TScriptParser::ScanByte(int32_t offset) {
    Ch = Text[static_cast<size_t>(offset)];
    // After an END took its terminator, a blank stands in its place so that
    // the END is not glued to what follows.
    FollowsTakenTerm = std::exchange(TermTaken, false);
    if (FollowsTakenTerm && !IsBlankOrBreak(Ch)) Pending.AppendOther(' ');
    Pending.Append(static_cast<size_t>(offset), 1);

    if (Ch == CR || (Ch == LF && Prev != CR)) {
        ++CurPoint.Line;
        CurPoint.Pos = 1;
    }

    bool markerDone = false;
    switch (State) {
        case TScanState::Normal: markerDone = ScanNormal(offset); break;
        case TScanState::String:
            if (Ch == '\'') State = TScanState::Normal;
            break;
        case TScanState::QuotedName:
            if (Ch == '"') State = TScanState::Normal;
            break;
        case TScanState::QStringOpen:
            QStringCloser = QStringClose(Ch);
            QStringBody = offset + 1;
            State = TScanState::QString;
            break;
        case TScanState::QString:
            // The opener is not its own closer: the closer stands in the body.
            if (Ch == '\'' && Prev == QStringCloser && offset > QStringBody) State = TScanState::Normal;
            break;
        case TScanState::BlockComment:
            if (Prev == '*' && Ch == '/') {
                State = TScanState::Normal;
                markerDone = true;
            }
            break;
        case TScanState::LineComment:
            // The line break that ends the comment is not tracked.
            if (Ch == CR || Ch == LF) State = TScanState::Normal;
            break;
    }

    Prev = markerDone ? '\0' : Ch;
    ++CurPoint.Pos;
}

bool TScriptParser::ScanNormal(int32_t offset) {
    if (Prev == '/' && Ch == '*') {
        State = TScanState::BlockComment;
        return true;
    }
    if (Prev == '-' && Ch == '-') {
        State = TScanState::LineComment;
        return true;
    }
    if (Prev == '*' && Ch == '/') Fail("Comments are closed without been opened ");
    if (!IsBoundary(Ch)) return false;

    TrackBlock();
    if (Ch == '\'') {
        // q'...' when the q stands alone, not at the end of a longer word.
        const bool q = (Prev == 'q' || Prev == 'Q') &&
                       (offset < 2 || !IsWordByte(static_cast<unsigned char>(Text[static_cast<size_t>(offset - 2)])));
        State = q ? TScanState::QStringOpen : TScanState::String;
    } else if (Ch == '"') {
        State = TScanState::QuotedName;
    } else if (Ch == '{') {
        OpenBrace();
    } else if (Ch == '}') {
        CloseBrace();
    } else if (Ch == Term && !InBlock() && !AfterAs) {
        AddStatement();
    }
    return false;
}

void TScriptParser::AddStatement() {
    if (Term != ';' && !Pending.Empty() && Pending.Back() == Term) Pending.RemoveLast();
    std::string_view text = Pending.View();
    const size_t leading = LeadingCommentsLength(text);
    text.remove_prefix(leading);

    if (const size_t command = SetTermLength(text); command > 0) {
        std::string_view symbol = text.substr(command);
        // The terminator in force goes once: any other has gone above.
        if (Term == ';' && symbol.ends_with(';')) symbol.remove_suffix(1);
        symbol = Trim(symbol);
        // Nothing left once the terminator in force is gone: back to ";", as isql does.
        if (symbol.size() > 1) Fail("Multisymbol TERMs are not supported ");
        Term = symbol.empty() ? ';' : symbol.front();
    } else if (!text.empty()) {
        TIBScriptStatement& statement = Statements.Add();
        // A stretch of the script is used where it lies; a copy goes to the list.
        statement.FSQL = Pending.Owned() ? Statements.KeepText(Pending.TakeCopy()).substr(leading) : text;
        statement.FLine = CurPoint.Line;
        statement.FDirective = CurDirective;
        statement.FInElse = DirState == TDirState::IfExistsElse || DirState == TDirState::IfNotExistsElse;
    }
    ResetPending();
}

void TScriptParser::ResetPending() {
    Pending.Reset();
    TermTaken = false;
    // The routine header belongs to the statement just completed.
    AfterAs = false;
    BodyStarted = false;
    Head = TStatementHead::Unknown;
}

void TScriptParser::FinishScript() {
    if (!DirStack.empty()) throw Exception("Directives are not closed before end of script");
    if (InBlock()) throw Exception("Block is not closed before end of script");
    if (State == TScanState::String || State == TScanState::QStringOpen || State == TScanState::QString) {
        throw Exception("String is not closed before end of script");
    }
    if (State == TScanState::QuotedName) throw Exception("Quoted name is not closed before end of script");
    if (State == TScanState::BlockComment) throw Exception("Comment is not closed before end of script");
    if (BraceOpen) throw Exception("Directive is not closed before end of script");
    // A statement left without its terminator (or held open by a routine
    // header) would be lost; blanks, control bytes and comments are nothing.
    if (!HoldsOnlyBlanksAndComments(Pending.View())) {
        throw Exception("Statement is not terminated before end of script");
    }
    Pending.Reset();
}

void TScriptParser::Fail(std::string_view message) const {
    throw Exception(std::string(message) + PositionText(CurPoint));
}
