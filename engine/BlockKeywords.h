#pragma once
// The block tracker's keywords, shared with the scanner's fast path.

#include <array>
#include <string_view>

using TByteSet = std::array<bool, 256>;

constexpr TByteSet Bytes(std::string_view list) {
    TByteSet set{};
    for (char c : list) set[static_cast<unsigned char>(c)] = true;
    return set;
}

enum class TBlockKeyword { Begin, Case, End, As };

struct TBlockKeywordWord {
    TBlockKeyword keyword;
    std::string_view letters;  // upper case
};

// Each counts as a whole word only: neither the byte before it nor the one
// after it is a word byte (common/SqlTokens.h).
inline constexpr TBlockKeywordWord kBlockKeywords[] = {
    {TBlockKeyword::Begin, "BEGIN"},
    {TBlockKeyword::Case, "CASE"},
    {TBlockKeyword::End, "END"},
    {TBlockKeyword::As, "AS"},
};

// The last letter of every keyword, in both cases: a word that ends in another
// byte is no keyword.
inline constexpr TByteSet kKeywordEnds = [] {
    TByteSet set{};
    for (const auto& word : kBlockKeywords) {
        const auto last = static_cast<unsigned char>(word.letters.back());
        set[last] = true;
        set[last - 'A' + 'a'] = true;
    }
    return set;
}();

// Whether the bytes spell the keyword's letters, in any letter case. Keywords
// are ASCII, and no byte beyond ASCII stands in one.
constexpr bool SpellsKeyword(std::string_view bytes, std::string_view letters) {
    if (bytes.size() != letters.size()) return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0xDF) != static_cast<unsigned char>(letters[i])) return false;
    }
    return true;
}
