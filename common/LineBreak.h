#pragma once
// Finding the end of a line in script text.

#include <cstddef>
#include <string_view>

// The offset of the first CR or LF at or after `from`; npos when there is
// none. (string_view::find_first_of calls a search of the set for every byte:
// slow on long lines.)
inline size_t FindLineBreak(std::string_view text, size_t from = 0) {
    for (size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') return i;
    }
    return std::string_view::npos;
}
