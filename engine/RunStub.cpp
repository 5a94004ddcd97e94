// Placeholder until statement execution is built.
#include "common/Exceptions.h"
#include "engine/ScriptEngine.h"

// All three raise Exception at once: no statement runs and no directive records a result.
void TIBScriptEngine::ExecuteScript() { throw Exception("Running scripts is not built yet"); }
void TIBScriptStatement::Execute(TZQuery&, TIBScriptEngine&) { throw Exception("Running scripts is not built yet"); }
// FEvaluated and FResult stay unchanged.
void TIBScriptDirective::Evaluate(TZQuery&) { throw Exception("Running scripts is not built yet"); }
