#pragma once
// UTF-8 well-formedness, for naming a byte that is not UTF-8.

#include <cstddef>
#include <string_view>

// The length of the well-formed UTF-8 sequence that starts at text[at], or 0
// when none starts there (a stray byte, a sequence cut short, an overlong or
// surrogate form, or a code point above U+10FFFF).
size_t Utf8SequenceLength(std::string_view text, size_t at);
