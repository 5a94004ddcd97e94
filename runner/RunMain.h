#pragma once
// The program's entry routine: reads the options, writes the start-up lines,
// runs the script and returns the exit status (0 or 1).
int RunMain(int argc, char** argv);
