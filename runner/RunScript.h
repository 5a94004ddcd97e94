#pragma once
// The second half of the run: connection set-up, the engine run, the summary.
// Runs inside the outer handler of RunMain; raises what it does not report.

class InterruptWatch;

// The watch has covered the process since its start; the run arms it while
// a cancel can stop anything, and asks it before each statement.
void RunScript(InterruptWatch& interrupts);
