#pragma once
// One parse of the loaded script text into the engine's statements and directives.
//
// The scanner is a state machine over bytes; only ASCII bytes are significant
// and every byte, whatever its state, is appended to Pending (which holds no
// copy while the statement is one stretch of the script).
//
//   state         byte(s)                      next state / action
//   Normal        "/*"                         BlockComment
//   Normal        "--"                         LineComment
//   Normal        "*/"                         error: nothing to close
//   Normal        a byte that is no word byte  first ends the word before it: the block tracker
//                 (common/SqlTokens.h), or     (BlockTracker.cpp) counts BEGIN, CASE, END and AS
//                 the terminator               written as whole words; then, by the byte:
//     "'" after a lone q or Q                  QStringOpen
//     "'"                                      String
//     '"'                                      QuotedName
//     "{" / "}"                                directive braces (Directives.cpp)
//     the terminator                           completes the statement unless a block or a
//                                              routine header holds it
//   String        "'"                          Normal ('' leaves and re-enters: the string goes on)
//   QuotedName    '"'                          Normal ("" likewise)
//   QStringOpen   any byte, the opener         QString, closed by the opener's partner ( ) [ ] { } < >
//                                              or the opener itself
//   QString       the closer, then "'"         Normal
//   BlockComment  "*/"                         Normal (block comments do not nest)
//   LineComment   CR or LF                     Normal (the line break is not tracked)
//
// A byte belongs to one comment marker: the "*" of "/*" closes nothing, the
// "/" of "*/" opens nothing, so "/*/ x /*/" is one comment and "*/*" leaves a "*".
// A CR, and an LF that does not directly follow a CR, starts a new line.
// Bytes that change nothing in the current state are taken in runs (PlainRun).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/SqlTokens.h"
#include "engine/PendingText.h"
#include "engine/ScriptDirective.h"
#include "engine/ScriptStatementList.h"
#include "engine/StreamPoint.h"
#include "engine/TextStream.h"

class TScriptParser {
public:
    // The parse reads the script and appends what it builds to the two lists;
    // what it appended before an error stays there.
    TScriptParser(const TTextStream& script, TIBScriptStatementList& statements, TIBScriptDirectiveList& directives);
    // Parses the whole loaded text; raises Exception for a malformed script.
    void Run();

private:
    enum class TScanState { Normal, String, QuotedName, QStringOpen, QString, BlockComment, LineComment };
    // Where the statements being completed lie: outside any directive, or in
    // the first or the "{$ELSE}" branch of the innermost one.
    enum class TDirState : uint8_t { None, IfExists, IfExistsElse, IfNotExists, IfNotExistsElse };
    enum class TBlockKind : uint8_t { Begin, Case };
    // What the words at the front of the statement make of it, for the block tracker.
    enum class TStatementHead : uint8_t { Unknown, Routine, Collation, Other };

    // Scanner and statement assembly.
    int32_t PlainRun(int32_t offset) const;
    void ScanByte(int32_t offset);
    // Ch in Normal; whether it completes a comment marker.
    bool ScanNormal(int32_t offset);
    // Whether the byte ends a word (the terminator always does).
    bool IsBoundary(char c) const { return !IsWordByte(static_cast<unsigned char>(c)) || c == Term; }
    void AddStatement();
    void FinishScript();
    void ResetPending();
    [[noreturn]] void Fail(std::string_view message) const;

    // Block tracker.
    void TrackBlock();
    bool InBlock() const { return !Blocks.empty(); }
    bool InRoutineHeader();
    TStatementHead StatementHead();

    // Directive steps.
    void OpenBrace();
    void CloseBrace();
    void EndDirective();
    void ElseDirective();
    void OpenDirective();
    TIBScriptDirective* TopDirective() const;

    const std::string_view Text;  // the whole script
    TIBScriptStatementList& Statements;
    TIBScriptDirectiveList& Directives;

    TPendingText Pending;  // the statement being built
    TStreamPoint CurPoint;
    char Ch = 0;
    char Prev = 0;  // the byte before Ch; none after a comment marker, which owns its bytes
    TScanState State = TScanState::Normal;
    char Term = ';';
    char QStringCloser = 0;   // the byte before the "'" that ends the q-string
    int32_t QStringBody = 0;  // offset of the q-string's first byte after its opener

    bool AfterAs = false;  // a routine header holds the statement open until its body

    TDirState DirState = TDirState::None;
    TIBScriptDirective* CurDirective = nullptr;
    std::vector<TStreamPoint> Braces;
    std::vector<TIBScriptDirective*> DirStack;

    std::vector<TBlockKind> Blocks;  // the open blocks, innermost last
    bool BodyStarted = false;        // a BEGIN has been counted in this statement
    TStatementHead Head = TStatementHead::Unknown;
    bool TermTaken = false;         // the tracker removed the terminator after an END
    bool FollowsTakenTerm = false;  // the byte being processed comes right after such an END
    bool BraceOpen = false;         // an opening brace waits for its closing brace
};
