#pragma once
// Small text routines of the script parser: cleaning the front of a statement,
// recognising routine definitions, and reading directive texts back from the script.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/StreamPoint.h"

inline bool IsBlankOrBreak(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Removes leading blanks, TABs, CRs and LFs.
void TrimLeadingBlanks(std::string& text);
// The length of the leading whitespace and comments: "/* */" comments (all
// the rest when unclosed) and "--" comments up to their CR or LF.
size_t LeadingCommentsLength(std::string_view text);
// Whether the text holds nothing but comments and bytes at or below the blank
// (0-32: form feeds and other control bytes included).
bool HoldsOnlyBlanksAndComments(std::string_view text);

// The length of a leading "SET TERM " command word pair: SET and TERM in any
// letter case, each followed by one or more blanks, TABs or line breaks; 0
// when the text does not begin so.
size_t SetTermLength(std::string_view text);

// The line and position of the byte at offset, counted as the parser counts
// them while it reads the text.
TStreamPoint PointAtOffset(std::string_view text, size_t offset);

// Whether the text, after leading whitespace and comments, begins a routine
// definition: CREATE, ALTER, RECREATE or CREATE OR ALTER followed by PROCEDURE,
// TRIGGER, FUNCTION or PACKAGE, or EXECUTE BLOCK; in any letter case.
bool StartsRoutineDefinition(std::string_view text);

// Whether the text's first word is word, in any letter case.
bool StartsWithWord(std::string_view text, std::string_view word);
// Whether the text, after leading whitespace and comments, begins with these
// words, in any letter case, separated by blanks, line breaks or comments.
bool StartsWithWords(std::string_view text, std::initializer_list<std::string_view> words);
// Whether the text is isql's SET AUTODDL, with ON, OFF or nothing after it.
bool IsSetAutoDdl(std::string_view text);

// Whether the text, after leading whitespace and comments, begins with CREATE
// COLLATION, in any letter case.
bool StartsCollationDefinition(std::string_view text);

// Whether the script text at the point's offset begins with keyword (letter
// case aside); a last byte TAB, CR or LF compares as a blank.
bool TextAtOffsetIs(std::string_view script, const TStreamPoint& point, std::string_view keyword);
// The query of a directive whose braces stand at start and stop: the bytes in
// between, less the keyword and the whitespace after it.
std::string DirectiveText(std::string_view script, const TStreamPoint& start, const TStreamPoint& stop);
