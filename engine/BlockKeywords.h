#pragma once
// The block tracker's keyword rules, shared with the scanner's fast path.

#include <array>
#include <string_view>

using TByteSet = std::array<bool, 256>;

constexpr TByteSet Bytes(std::string_view list) {
    TByteSet set{};
    for (char c : list) set[static_cast<unsigned char>(c)] = true;
    return set;
}

enum class TBlockKeyword { Begin, Case, End, As };

struct TBlockKeywordRule {
    TBlockKeyword keyword;
    std::string_view letters;
    TByteSet after;   // the byte just read, right after the keyword
    TByteSet before;  // the byte before the keyword (a blank when the keyword starts the text)
};

// A keyword counts when its letters stand right before the byte just read and
// both neighbours are in its row. END also counts before the terminator. A
// "-" or "/" after a keyword starts a comment or an operator, a "/" before one
// ends a comment: such text is compact SQL, which isql takes (and isql -x
// gives back as written), so those bytes count like blanks. An operator
// before CASE or after END, or a string's closing quote before END, stands in
// an expression.
inline constexpr TBlockKeywordRule kBlockKeywords[] = {
    // keyword               letters  byte after                           byte before
    {TBlockKeyword::Begin, "BEGIN", Bytes(" \t\r\n-/"), Bytes(" \t\r\n;()/")},
    {TBlockKeyword::Case, "CASE", Bytes(" \t\r\n,()|-/"), Bytes(" \t\r\n,;()|/=+-*<>")},
    {TBlockKeyword::End, "END", Bytes(" \t\r\n,;()|-/=+*<>!~^"), Bytes(" \t\r\n;()|/'")},
    {TBlockKeyword::As, "AS", Bytes(" \t\r\n-/"), Bytes(" \t\r\n;/")},
};

// Every byte that may follow a keyword (the terminator aside).
inline constexpr TByteSet kKeywordFollowers = [] {
    TByteSet set{};
    for (const auto& rule : kBlockKeywords)
        for (size_t i = 0; i < set.size(); ++i) set[i] = set[i] || rule.after[i];
    return set;
}();

// The last letter of every keyword, in both cases. An ASCII byte outside this
// set ends no keyword; a byte of 128 or more may, through the locale's mapping.
inline constexpr TByteSet kKeywordEnds = [] {
    TByteSet set{};
    for (const auto& rule : kBlockKeywords) {
        const auto last = static_cast<unsigned char>(rule.letters.back());
        set[last] = true;
        set[last - 'A' + 'a'] = true;
    }
    return set;
}();

inline bool MayEndKeyword(unsigned char c) { return c >= 0x80 || kKeywordEnds[c]; }
