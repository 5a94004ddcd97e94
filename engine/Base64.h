#pragma once
// Base64 decoding: the standard alphabet (A-Z a-z 0-9 + /) with "=" padding.

#include <optional>
#include <string>
#include <string_view>

// The decoded bytes; blanks and line breaks (bytes of value 32 or less) are
// skipped. Empty when the text holds any other byte outside the alphabet,
// misplaced padding, or a length that is not a whole number of 4-character
// groups.
std::optional<std::string> DecodeBase64(std::string_view text);
