#include "db/ParamScan.h"

namespace vesk::db {

namespace {

bool isNameByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c >= 0x80;
}

char closingDelimiter(char open) {
    switch (open) {
        case '(': return ')';
        case '[': return ']';
        case '{': return '}';
        case '<': return '>';
        default: return open;
    }
}

}  // namespace

ScannedText scanParams(std::string_view text) {
    enum class State { Code, String, QuotedName, LineComment, BlockComment, AltString };
    ScannedText result;
    result.serverText.reserve(text.size());
    State state = State::Code;
    char altClose = 0;
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const char c = text[i];
        const char next = i + 1 < n ? text[i + 1] : '\0';
        switch (state) {
            case State::Code:
                if (c == '\'') {
                    state = State::String;
                } else if (c == '"') {
                    state = State::QuotedName;
                } else if (c == '-' && next == '-') {
                    state = State::LineComment;
                } else if (c == '/' && next == '*') {
                    state = State::BlockComment;
                    result.serverText += "/*";
                    i += 2;
                    continue;
                } else if ((c == 'q' || c == 'Q') && next == '\'' && i + 2 < n &&
                           (i == 0 || !isNameByte(static_cast<unsigned char>(text[i - 1])))) {
                    state = State::AltString;
                    altClose = closingDelimiter(text[i + 2]);
                    result.serverText.append(text.substr(i, 3));
                    i += 3;
                    continue;
                } else if (c == ':' && isNameByte(static_cast<unsigned char>(next))) {
                    size_t end = i + 1;
                    while (end < n && isNameByte(static_cast<unsigned char>(text[end]))) ++end;
                    result.names.emplace_back(text.substr(i + 1, end - i - 1));
                    result.serverText += '?';
                    i = end;
                    continue;
                }
                break;
            case State::String:
                if (c == '\'') {
                    if (next == '\'') {
                        result.serverText += "''";
                        i += 2;
                        continue;
                    }
                    state = State::Code;
                }
                break;
            case State::QuotedName:
                if (c == '"') {
                    if (next == '"') {
                        result.serverText += "\"\"";
                        i += 2;
                        continue;
                    }
                    state = State::Code;
                }
                break;
            case State::LineComment:
                if (c == '\n' || c == '\r') state = State::Code;
                break;
            case State::BlockComment:
                if (c == '*' && next == '/') {
                    state = State::Code;
                    result.serverText += "*/";
                    i += 2;
                    continue;
                }
                break;
            case State::AltString:
                if (c == altClose && next == '\'') {
                    state = State::Code;
                    result.serverText += c;
                    result.serverText += '\'';
                    i += 2;
                    continue;
                }
                break;
        }
        result.serverText += c;
        ++i;
    }
    return result;
}

}  // namespace vesk::db
