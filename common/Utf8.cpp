/*
 * Checks a single UTF-8 sequence. The lead byte fixes how many continuation bytes must follow, and
 * for some lead bytes it narrows the allowed range of the first continuation byte to rule out
 * overlong forms, surrogates and code points above U+10FFFF. Example: C3 A9 gives 2, and ED A0 80
 * gives 0 because A0 is above the 9F limit for ED.
 */
#include "common/Utf8.h"

#include <cstdint>

size_t Utf8SequenceLength(std::string_view text, size_t at) {
    const auto byteAt = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byteAt(at);
    size_t need = 0;
    uint8_t lo = 0x80, hi = 0xBF;  // range of the first continuation byte
    if (lead < 0x80) return 1;
    // C0 and C1 are never accepted as lead bytes, because every two-byte sequence they could start
    // would be overlong.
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
        return 0;
    }
    for (size_t k = 1; k <= need; ++k) {
        // A sequence that runs past the end of the text counts as cut short and gives 0.
        if (at + k >= text.size()) return 0;
        const uint8_t b = byteAt(at + k);
        const uint8_t from = k == 1 ? lo : 0x80, to = k == 1 ? hi : 0xBF;
        if (b < from || b > to) return 0;
    }
    return need + 1;
}
