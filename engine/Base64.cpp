#include "engine/Base64.h"

#include <array>

namespace {

constexpr int kNotInAlphabet = -1;

constexpr std::array<int, 256> makeDecodeTable() {
    std::array<int, 256> table{};
    for (int& v : table) v = kNotInAlphabet;
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return table;
}

constexpr std::array<int, 256> kDecode = makeDecodeTable();

}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned int group = 0;  // bits of the 4-character group read so far
    int count = 0;           // characters of the current group, padding included
    int padding = 0;
    for (char ch : text) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c <= 32) continue;
        if (c == '=') {
            // Padding fills the third and fourth places of the last group only.
            if (count < 2) return std::nullopt;
            ++padding;
            group <<= 6;
            ++count;
        } else {
            int v = kDecode[c];
            if (v == kNotInAlphabet || padding > 0) return std::nullopt;
            group = (group << 6) | static_cast<unsigned int>(v);
            ++count;
        }
        if (count == 4) {
            out.push_back(static_cast<char>((group >> 16) & 0xFF));
            if (padding < 2) out.push_back(static_cast<char>((group >> 8) & 0xFF));
            if (padding < 1) out.push_back(static_cast<char>(group & 0xFF));
            group = 0;
            count = 0;
            if (padding > 0) padding = 3;  // nothing may follow a padded group
        }
    }
    if (count != 0) return std::nullopt;
    return out;
}
