#pragma once
// One conditional directive ("{$IFEXISTS " / "{$IFNOTEXISTS "), as the parser
// builds it and the run evaluates it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TZQuery;

class TIBScriptDirective {
public:
    std::string FText;        // the directive's query
    int32_t FIndex = 0;       // position in the engine's directive list
    int32_t FLine = 0;        // script line of the opening brace
    bool FNegate = false;     // true for "{$IFNOTEXISTS "
    bool FEvaluated = false;  // the query has run successfully in this run
    bool FResult = false;     // true selects the statements before "{$ELSE}"

    // Runs the query on the given query object and records the answer.
    void Evaluate(TZQuery& query);
};

using TIBScriptDirectiveList = std::vector<std::unique_ptr<TIBScriptDirective>>;
