#pragma once
// The second half of the run: connection set-up, the engine run, the summary.
// Runs inside the outer handler of RunMain; raises what it does not report.
void RunScript();
