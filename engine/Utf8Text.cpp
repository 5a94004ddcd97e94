#include "engine/Utf8Text.h"

#include <cstdint>
#include <cstring>

namespace {

// Length of the valid sequence that starts at text[i], or 0 with `consumed`
// set to the bytes of its invalid prefix (at least 1).
size_t ValidSequenceAt(std::string_view text, size_t i, size_t& consumed) {
    const auto byteAt = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byteAt(i);
    size_t need = 0;
    uint8_t lo = 0x80, hi = 0xBF;  // range of the first continuation byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        if (lead == 0xE0) lo = 0xA0;  // no overlong forms
        if (lead == 0xED) hi = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;  // nothing above U+10FFFF
    } else {
        consumed = 1;
        return 0;
    }
    size_t k = 1;
    for (; k <= need && i + k < text.size(); ++k) {
        const uint8_t b = byteAt(i + k);
        const uint8_t from = k == 1 ? lo : 0x80, to = k == 1 ? hi : 0xBF;
        if (b < from || b > to) break;
    }
    if (k == need + 1) return k;
    consumed = k;
    return 0;
}

}  // namespace

size_t WellFormedUtf8Prefix(std::string_view text) {
    size_t i = 0, consumed = 0;
    while (i < text.size()) {
        // ASCII, the common case, eight bytes at a time.
        if (i + 8 <= text.size()) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof word);
            if ((word & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<uint8_t>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const size_t n = ValidSequenceAt(text, i, consumed);
        if (n == 0) break;
        i += n;
    }
    return i;
}

std::string ReplaceMalformedUtf8(std::string bytes) {
    size_t i = WellFormedUtf8Prefix(bytes), consumed = 0;
    if (i == bytes.size()) return bytes;

    std::string out(bytes, 0, i);
    out.reserve(bytes.size());
    while (i < bytes.size()) {
        const size_t n = ValidSequenceAt(bytes, i, consumed);
        if (n == 0) {
            out.push_back('?');
            i += consumed;
        } else {
            out.append(bytes, i, n);
            i += n;
        }
    }
    return out;
}
