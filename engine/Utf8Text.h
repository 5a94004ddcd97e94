#pragma once
// UTF-8 checks on loaded script text.

#include <string>

// Every malformed UTF-8 sequence (a maximal invalid subpart, as decoders that
// replace usually cut them) becomes one "?"; valid text comes back unchanged.
std::string ReplaceMalformedUtf8(std::string bytes);
