#pragma once
// Bytes as Firebird's lexer reads them, where the script splitter and the
// parameter scan must read them alike.

// A byte that continues a word (a name or a keyword): a letter, a digit, "_",
// "$", or a byte of 128 or more (part of a character beyond ASCII).
constexpr bool IsWordByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
           c >= 0x80;
}

// The byte that closes a q-string q'<open>...<close>': the partner of a
// bracket, else the opening byte itself.
constexpr char QStringClose(char open) {
    switch (open) {
        case '(': return ')';
        case '[': return ']';
        case '{': return '}';
        case '<': return '>';
        default: return open;
    }
}
