/*
 * Upper-cases text and compares it without regard to case. Text with only ASCII bytes is mapped
 * byte by byte. Other text is decoded character by character with mbrtowc in the current locale,
 * mapped through towupper and encoded again with wcrtomb. SameText decides equality, and
 * StartsText and EndsText cut a slice of the text and pass it to SameText.
 */
#include "common/TextCase.h"

#include <climits>
#include <cwchar>
#include <cwctype>

namespace {

bool isAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

std::string asciiUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

}  // namespace

std::string UpperCase(std::string_view text) {
    if (isAscii(text)) return asciiUpper(text);

    std::string out;
    out.reserve(text.size());
    std::mbstate_t in{};
    size_t i = 0;
    while (i < text.size()) {
        wchar_t wc = 0;
        size_t n = std::mbrtowc(&wc, text.data() + i, text.size() - i, &in);
        // -1 is an invalid sequence, -2 is a sequence cut short at the end of the text, and 0 is a
        // decoded NUL. In each case one byte is copied, with a-z still upper-cased, and the shift
        // state is reset so that decoding starts again at the next byte.
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2) || n == 0) {
            // No character here: the byte passes unchanged.
            unsigned char c = static_cast<unsigned char>(text[i]);
            out.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : text[i]);
            in = std::mbstate_t{};
            ++i;
            continue;
        }
        char buf[MB_LEN_MAX];
        // Each character is encoded with a fresh state. When the upper-case form cannot be
        // encoded, the original bytes of the character are kept.
        std::mbstate_t st{};
        size_t m = std::wcrtomb(buf, static_cast<wchar_t>(std::towupper(static_cast<wint_t>(wc))), &st);
        if (m == static_cast<size_t>(-1)) {
            out.append(text.substr(i, n));
        } else {
            out.append(buf, m);
        }
        i += n;
    }
    return out;
}

bool SameText(std::string_view a, std::string_view b) {
    if (isAscii(a) && isAscii(b)) {
        // Only the ASCII path can reject on length. On the other path the upper-case form of a
        // character may differ in byte length, so the whole upper-cased strings are compared.
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i) {
            char x = a[i], y = b[i];
            if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
            if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
            if (x != y) return false;
        }
        return true;
    }
    return UpperCase(a) == UpperCase(b);
}

bool StartsText(std::string_view text, std::string_view prefix) {
    // substr stops at the end, so a text shorter than the prefix is compared whole and fails.
    // Example: "AB" against "abc" gives false.
    return SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    return SameText(text.substr(text.size() - suffix.size()), suffix);
}

std::string_view Trim(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
    return text.substr(b, e - b);
}
