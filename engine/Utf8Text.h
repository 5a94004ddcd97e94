#pragma once
// UTF-8 checks on loaded script text.

#include <cstddef>
#include <string>
#include <string_view>

// The length of the longest well-formed UTF-8 prefix: the whole text's when
// it is UTF-8.
size_t WellFormedUtf8Prefix(std::string_view text);

// Every malformed UTF-8 sequence (a maximal invalid subpart, as decoders that
// replace usually cut them) becomes one "?"; valid text comes back unchanged.
std::string ReplaceMalformedUtf8(std::string bytes);
