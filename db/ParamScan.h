#pragma once
// Finds the ":name" parameter markers of a statement text and turns each
// into "?", the form the server takes.

#include <string>
#include <string_view>
#include <vector>

namespace vesk::db {

struct ScannedText {
    std::string serverText;          // the text with every marker replaced by "?"
    std::vector<std::string> names;  // one per marker, in order, as written
};

// States of the scan, over bytes (UTF-8 is opaque: only ASCII is significant):
//   code          -> ' string, " quoted name, -- line comment, /* block comment,
//                    q'<d> alternative string, ':' + name byte: a marker
//   string        -> '' stays inside, ' ends it
//   quoted name   -> "" stays inside, " ends it
//   line comment  -> line feed or carriage return ends it
//   block comment -> */ ends it
//   alt. string   -> the closing delimiter then ' ends it
// An unterminated string or comment simply runs to the end of the text.
ScannedText scanParams(std::string_view text);

}  // namespace vesk::db
