/*
 * Finds :name parameter markers in SQL text. Quoted strings, double-quoted names, line and block
 * comments and q'…' literals are skipped whole, so a colon inside them is never taken for a
 * marker. serverTextOf then replaces each marker with '?' to give the text for the server. Markers
 * come out in text order with offset and length, the order serverTextOf depends on.
 */
#include "db/ParamScan.h"

#include "common/LineBreak.h"
#include "common/SqlTokens.h"

namespace vesk::db {

namespace {

// Where a quoted run that began before `from` ends: just past its closing
// quote, a doubled quote staying inside; the end of the text when unclosed.
size_t pastQuoted(std::string_view text, size_t from, char quote) {
    // For 'it''s' with `from` at 1, the quote at 3 is doubled, so the scan resumes at 5, and the
    // quote at 6 closes the run, returning 7.
    for (;;) {
        const size_t close = text.find(quote, from);
        if (close == std::string_view::npos) return text.size();
        if (close + 1 < text.size() && text[close + 1] == quote) {
            from = close + 2;
            continue;
        }
        return close + 1;
    }
}

size_t orEnd(size_t at, std::string_view text) { return at == std::string_view::npos ? text.size() : at; }

}  // namespace

std::vector<ParamMarker> findParamMarkers(std::string_view text) {
    std::vector<ParamMarker> markers;
    const size_t n = text.size();
    size_t i = 0;
    // Only code is walked byte by byte; strings and comments are skipped whole.
    while (i < n) {
        const char c = text[i];
        const char next = i + 1 < n ? text[i + 1] : '\0';
        if (c == '\'' || c == '"') {
            i = pastQuoted(text, i + 1, c);
        } else if (c == '-' && next == '-') {
            // A line comment ends at the next line break, and the scan resumes after it. An
            // unterminated one ends the text.
            const size_t lineEnd = orEnd(FindLineBreak(text, i + 1), text);
            i = lineEnd < n ? lineEnd + 1 : n;
        } else if (c == '/' && next == '*') {
            const size_t close = text.find("*/", i + 2);
            // An unclosed block comment runs to the end of the text.
            i = close == std::string_view::npos ? n : close + 2;
        } else if ((c == 'q' || c == 'Q') && next == '\'' && i + 2 < n &&
                   (i == 0 || !IsWordByte(static_cast<unsigned char>(text[i - 1])))) {
            // The q literal is recognised only when the q does not end a longer word. Its closing
            // delimiter comes from the byte after the quote, and the literal ends at that
            // delimiter followed by a quote, or at the end of the text when none follows.
            const char close = QStringClose(text[i + 2]);
            size_t at = i + 3;
            for (;;) {
                at = text.find(close, at);
                if (at == std::string_view::npos || at + 1 >= n) {
                    at = n;
                    break;
                }
                if (text[at + 1] == '\'') {
                    at += 2;
                    break;
                }
                ++at;
            }
            i = at;
        } else if (c == ':' && IsWordByte(static_cast<unsigned char>(next))) {
            // A marker is a colon followed by at least one word byte, so ":id1" at offset 10 gives
            // offset 10, length 4, while "::" or ": " give none.
            size_t end = i + 1;
            while (end < n && IsWordByte(static_cast<unsigned char>(text[end]))) ++end;
            markers.push_back({i, end - i});
            i = end;
        } else {
            ++i;
        }
    }
    return markers;
}

std::string serverTextOf(std::string_view text, const std::vector<ParamMarker>& markers) {
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (const ParamMarker& marker : markers) {
        // Each marker is cut out and replaced by '?', so "a = :x and b = :y" becomes "a = ? and b
        // = ?". The text after the last marker is appended unchanged.
        out.append(text.substr(from, marker.offset - from));
        out += '?';
        from = marker.offset + marker.length;
    }
    out.append(text.substr(from));
    return out;
}

}  // namespace vesk::db
