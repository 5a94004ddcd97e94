// Placeholder until the parser is built.
#include "common/Exceptions.h"
#include "db/ZQuery.h"
#include "engine/ScriptEngine.h"

// Replaces the text and rewinds the position to zero.
void TTextStream::SetText(std::string text) { FText = std::move(text); FPosition = 0; }
void TTextStream::Seek(int32_t offset, int32_t) { FPosition = offset; }
// Leaves target empty whatever count is asked, so a reader gets no text.
void TTextStream::ReadString(std::string& target, int32_t) { target.clear(); }

TIBScriptEngine::TIBScriptEngine() : FQuery(std::make_unique<TZQuery>()) {}
TIBScriptEngine::~TIBScriptEngine() = default;
void TIBScriptEngine::Clear() { FStatements.clear(); FDirectives.clear(); }
// Raises Exception instead of loading; the loaded text and both lists stay as they were.
void TIBScriptEngine::LoadFromFile(const std::string&) { throw Exception("Loading scripts is not built yet"); }
void TIBScriptEngine::ParseScript() { throw Exception("Parsing scripts is not built yet"); }
std::string TIBScriptEngine::PositionText(const TStreamPoint& p) {
    return "at line " + std::to_string(p.Line) + ", pos " + std::to_string(p.Pos);
}
