#pragma once
// Comparing the messages of a run with the expected ones, line by line.

#include <string>
#include <vector>

// Equal sizes, then each line equal; an expected line ending in "*" only
// has to begin the actual line.
void ExpectLines(const std::vector<std::string>& actual, const std::vector<std::string>& expected);
