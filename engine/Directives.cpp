// The parse side of the conditional directives: "{$IFEXISTS query}",
// "{$IFNOTEXISTS query}", "{$ELSE}" and "{$ENDIF}", nested as deep as wanted.

#include <memory>

#include "common/Exceptions.h"
#include "common/TextCase.h"
#include "engine/ScriptParser.h"
#include "engine/ScriptText.h"

namespace {

constexpr std::string_view kIfExists = "{$IFEXISTS ";
constexpr std::string_view kIfNotExists = "{$IFNOTEXISTS ";
constexpr std::string_view kElse = "{$ELSE}";
constexpr std::string_view kEndIf = "{$ENDIF}";

// Every stack underflow in directive handling reports this one generic argument error.
[[noreturn]] void raiseOutOfRange() { throw EArgumentOutOfRangeException("Argument out of range"); }

template <class T>
void dropLast(std::vector<T>& list, size_t count) {
    // dropLast raises instead of shrinking when the list holds fewer than count elements.
    if (list.size() < count) raiseOutOfRange();
    list.resize(list.size() - count);
}

}  // namespace

TIBScriptDirective* TScriptParser::TopDirective() const {
    if (DirStack.empty()) raiseOutOfRange();
    return DirStack.back();
}

// Every opening brace completes the text before it, so no statement spans a directive.
void TScriptParser::OpenBrace() {
    // RemoveLast takes the brace just read off Pending, so the statement added before it does not
    // include the brace. Pending then starts over at the brace's offset with a length of 1.
    if (InBlock()) Fail("Block not closed before directive ");
    if (AfterAs) Fail("\"AS\" not closed before directive ");
    Pending.RemoveLast();
    AddStatement();
    Pending.Reset(static_cast<size_t>(CurPoint.Offset), 1);  // the brace
    // Braces records each opening brace's position. EndDirective later reads the directive keyword
    // found at these offsets.
    Braces.push_back(CurPoint);
    BraceOpen = true;
}

void TScriptParser::CloseBrace() {
    // A closing brace needs an opening brace of its own; one more after a
    // directive is closed would otherwise open a copy of it.
    if (Braces.empty() || !BraceOpen) Fail("Closing \"}\" bracket without having any script directive before ");
    BraceOpen = false;
    // Pending runs from the opening brace to the "}" just read, so the end of Pending tells which
    // directive closed.
    if (EndsText(Pending.View(), kEndIf)) {
        EndDirective();
    } else if (EndsText(Pending.View(), kElse)) {
        ElseDirective();
    } else {
        OpenDirective();
    }
}

void TScriptParser::EndDirective() {
    // "{$ENDIF}" needs its own brace plus at least one brace below it.
    if (Braces.size() < 2) Fail("$ENDIF has no prepending directive ");
    // For IF...ENDIF, the brace below the ENDIF brace is the IF brace, so two braces go. For
    // IF...ELSE...ENDIF it is the ELSE brace, so three go: IF, ELSE and ENDIF. Each directive has
    // one DirStack entry, popped once either way.
    const TStreamPoint opener = Braces[Braces.size() - 2];
    if (TextAtOffsetIs(Text, opener, kIfExists) || TextAtOffsetIs(Text, opener, kIfNotExists)) {
        dropLast(Braces, 2);
        dropLast(DirStack, 1);
    } else if (TextAtOffsetIs(Text, opener, kElse)) {
        dropLast(Braces, 3);
        dropLast(DirStack, 1);
    } else {
        Fail("Floating $ENDIF directive ");
    }

    // Otherwise the enclosing directive's state is restored. In "{$IFEXISTS a}{$ELSE}{$IFNOTEXISTS
    // b}...{$ENDIF}", Braces then ends with the ELSE brace over the IFEXISTS brace, which gives
    // IfExistsElse.
    if (Braces.empty()) {
        CurDirective = nullptr;
        DirState = TDirState::None;
    } else {
        CurDirective = TopDirective();
        const TStreamPoint& last = Braces.back();
        if (TextAtOffsetIs(Text, last, kIfExists)) {
            DirState = TDirState::IfExists;
        } else if (TextAtOffsetIs(Text, last, kIfNotExists)) {
            DirState = TDirState::IfNotExists;
        } else if (TextAtOffsetIs(Text, last, kElse)) {
            if (Braces.size() < 2) Fail("Cannot restore state after $ENDIF+$ELSE directive ");
            const TStreamPoint& opener2 = Braces[Braces.size() - 2];
            if (TextAtOffsetIs(Text, opener2, kIfExists)) {
                DirState = TDirState::IfExistsElse;
            } else if (TextAtOffsetIs(Text, opener2, kIfNotExists)) {
                DirState = TDirState::IfNotExistsElse;
            } else {
                Fail("Cannot restore state after $ENDIF+$ELSE directive ");
            }
        } else {
            Fail("Cannot restore state after $ENDIF directive ");
        }
    }
    ResetPending();
}

void TScriptParser::ElseDirective() {
    // Only a directive still in its first branch accepts ELSE. A second ELSE finds an ...Else
    // state and fails.
    if (DirState == TDirState::IfExists) {
        DirState = TDirState::IfExistsElse;
    } else if (DirState == TDirState::IfNotExists) {
        DirState = TDirState::IfNotExistsElse;
    } else {
        Fail("Duplicate or floating $ELSE ");
    }
    // The directive's own text is cut off Pending before AddStatement, so it is not taken as SQL.
    Pending.RemoveLast(kElse.size());
    AddStatement();
    // The brace stays in Braces, where the "{$ENDIF}" finds it.
}

void TScriptParser::OpenDirective() {
    const TStreamPoint opener = Braces.back();
    bool negate = false;
    if (TextAtOffsetIs(Text, opener, kIfExists)) {
        if (InBlock()) Fail("Block not finished before $IFEXISTS/IFNOTEXISTS ");
        DirState = TDirState::IfExists;
    } else if (TextAtOffsetIs(Text, opener, kIfNotExists)) {
        if (InBlock()) Fail("Block not finished before $IFEXISTS/IFNOTEXISTS ");
        DirState = TDirState::IfNotExists;
        negate = true;
    } else {
        Fail("Unknown sequence with \"}\" bracket ");
    }

    auto directive = std::make_unique<TIBScriptDirective>();
    directive->FNegate = negate;
    // FText is the text from the opening brace to the current point. FIndex is the directive's
    // position in Directives, and FLine is the opening brace's line.
    directive->FText = DirectiveText(Text, opener, CurPoint);
    directive->FIndex = static_cast<int32_t>(Directives.size());
    directive->FLine = opener.Line;
    CurDirective = directive.get();
    // Directives owns each directive. DirStack and CurDirective hold pointers into it, which stay
    // valid while Directives keeps the unique_ptr.
    DirStack.push_back(CurDirective);
    Directives.push_back(std::move(directive));
    ResetPending();
}
