/*
 * Text tests of the script parser that read views and byte offsets. One scanner measures leading
 * blanks and comments under two blank rules. The word reader builds on it, so keywords may be
 * parted by comments, and most statement tests skip a leading gap before reading words. SET TERM,
 * by contrast, allows only plain blanks between its words.
 */
#include "engine/ScriptText.h"

#include "common/LineBreak.h"
#include "common/SqlTokens.h"
#include "common/TextCase.h"

namespace {

// The length of the leading blanks and comments, with blanks as isBlank says.
// A byte belongs to one comment marker: the "*" of "/*" does not close it.
template <class IsBlank>
size_t blanksAndCommentsLength(std::string_view text, IsBlank isBlank) {
    size_t i = 0;
    while (i < text.size()) {
        if (isBlank(text[i])) {
            ++i;
        } else if (text.substr(i, 2) == "/*") {
            const size_t close = text.find("*/", i + 2);
            if (close == std::string_view::npos) return text.size();
            i = close + 2;
        } else if (text.substr(i, 2) == "--") {
            const size_t lineEnd = FindLineBreak(text, i);
            if (lineEnd == std::string_view::npos) return text.size();
            i = lineEnd;
        } else {
            break;
        }
    }
    return i;
}

// Reads keywords from the front of a text, words separated by blanks, line
// breaks and comments (the server reads CREATE /* x */ PROCEDURE as one).
class TWordReader {
public:
    explicit TWordReader(std::string_view text) : rest_(text) {}

    // Takes the keyword when the text begins with it as a whole word; with
    // `separated` at least one blank, line break or comment must follow it.
    bool take(std::string_view keyword, bool separated) {
        if (rest_.size() < keyword.size() || !SameText(rest_.substr(0, keyword.size()), keyword)) return false;
        const size_t wordEnd = keyword.size();
        if (wordEnd < rest_.size() && IsWordByte(static_cast<unsigned char>(rest_[wordEnd]))) return false;
        const size_t gap = LeadingCommentsLength(rest_.substr(wordEnd));
        if (separated && gap == 0) return false;
        rest_.remove_prefix(wordEnd + gap);
        return true;
    }

    // What is left after the words taken, and the blanks and comments after them.
    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

}  // namespace

void TrimLeadingBlanks(std::string& text) {
    size_t i = 0;
    while (i < text.size() && IsBlankOrBreak(text[i])) ++i;
    text.erase(0, i);
}

size_t LeadingCommentsLength(std::string_view text) { return blanksAndCommentsLength(text, IsBlankOrBreak); }

bool HoldsOnlyBlanksAndComments(std::string_view text) {
    return blanksAndCommentsLength(text, [](char c) { return static_cast<unsigned char>(c) <= ' '; }) == text.size();
}

size_t SetTermLength(std::string_view text) {
    size_t at = 0;
    for (std::string_view word : {"SET", "TERM"}) {
        if (!SameText(text.substr(at, word.size()), word)) return 0;
        const size_t gap = at + word.size();
        at = gap;
        while (at < text.size() && IsBlankOrBreak(text[at])) ++at;
        if (at == gap) return 0;
    }
    // For "set  term ^" the result is 10: SET ends at 3, two blanks bring at to 5, TERM ends at 9,
    // and one blank gives 10.
    return at;
}

TStreamPoint PointAtOffset(std::string_view text, size_t offset) {
    TStreamPoint point;
    point.Offset = static_cast<int64_t>(offset);
    char prev = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // A CR LF pair counts as one break, because the LF after a CR is not counted again.
        if (ch == '\r' || (ch == '\n' && prev != '\r')) {
            ++point.Line;
            point.Pos = 1;
        }
        if (i == offset) break;
        ++point.Pos;
        prev = ch;
    }
    return point;
}

bool StartsRoutineDefinition(std::string_view text) {
    TWordReader words(text.substr(LeadingCommentsLength(text)));
    // EXECUTE PROCEDURE, and any other EXECUTE text but EXECUTE BLOCK, is no routine definition
    // here.
    if (words.take("EXECUTE", true)) return words.take("BLOCK", false);
    if (words.take("CREATE", true)) {
        // CREATE OR must go on with ALTER, while a plain CREATE goes straight to the kind word.
        if (words.take("OR", true) && !words.take("ALTER", true)) return false;
    } else if (!words.take("ALTER", true) && !words.take("RECREATE", true)) {
        return false;
    }
    // The kind word needs no gap after it, only a non-word byte or the end of the text.
    return words.take("PROCEDURE", false) || words.take("TRIGGER", false) || words.take("FUNCTION", false) ||
           words.take("PACKAGE", false);
}

bool StartsWithWord(std::string_view text, std::string_view word) { return TWordReader(text).take(word, false); }

bool StartsWithWords(std::string_view text, std::initializer_list<std::string_view> words) {
    TWordReader reader(text.substr(LeadingCommentsLength(text)));
    size_t left = words.size();
    for (std::string_view word : words) {
        // Every word but the last needs a gap after it; "--left > 0" is false only for the last.
        if (!reader.take(word, --left > 0)) return false;
    }
    return true;
}

bool StartsCollationDefinition(std::string_view text) { return StartsWithWords(text, {"CREATE", "COLLATION"}); }

bool IsSetAutoDdl(std::string_view text) {
    TWordReader reader(text.substr(LeadingCommentsLength(text)));
    if (!reader.take("SET", true) || !reader.take("AUTODDL", false)) return false;
    // "SET AUTODDL;" passes, while "SET AUTODDL ONX" fails, as the leftover ONX is no blank or
    // comment.
    if (!reader.take("ON", false)) reader.take("OFF", false);
    // A statement ended by ";" keeps its terminator.
    std::string_view rest = reader.Rest();
    if (rest.starts_with(';')) rest.remove_prefix(1);
    return LeadingCommentsLength(rest) == rest.size();
}

bool TextAtOffsetIs(std::string_view script, const TStreamPoint& point, std::string_view keyword) {
    const auto offset = static_cast<size_t>(point.Offset);
    if (offset > script.size()) return false;
    std::string read(script.substr(offset, keyword.size()));
    // Only the last byte is eased, so a keyword ending in a blank also matches a TAB or line break
    // there.
    if (!read.empty() && (read.back() == '\t' || read.back() == '\r' || read.back() == '\n')) read.back() = ' ';
    return SameText(read, keyword);
}

std::string DirectiveText(std::string_view script, const TStreamPoint& start, const TStreamPoint& stop) {
    const auto from = static_cast<size_t>(start.Offset);
    std::string text(script.substr(from, static_cast<size_t>(stop.Offset) - from));
    size_t keywordEnd = 0;
    while (keywordEnd < text.size() && !IsBlankOrBreak(text[keywordEnd])) ++keywordEnd;
    // Drops the first word and the one blank or break after it, or everything when none follows.
    // "KW  x" leaves " x", which is trimmed below to "x".
    text.erase(0, keywordEnd < text.size() ? keywordEnd + 1 : text.size());
    TrimLeadingBlanks(text);
    return text;
}
