#pragma once
// Comparisons without regard to letter case. Both sides are upper-cased with
// the mapping of the process's current locale (LC_CTYPE), character by
// character; bytes that form no character pass unchanged. ASCII text takes a
// fast path that gives the same result as the locale mapping for a-z.

#include <string>
#include <string_view>

std::string UpperCase(std::string_view text);

// Whole texts equal without regard to letter case.
bool SameText(std::string_view a, std::string_view b);
// The first bytes of text (as many as prefix has; the whole text when shorter)
// equal prefix without regard to letter case.
bool StartsText(std::string_view text, std::string_view prefix);
// The last bytes of text equal suffix without regard to letter case; false
// when text is shorter than suffix.
bool EndsText(std::string_view text, std::string_view suffix);

// Bytes of value 32 or less removed from both ends.
std::string_view Trim(std::string_view text);
