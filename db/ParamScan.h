#pragma once
// Finds the ":name" parameter markers of a statement text; the server takes
// each as "?".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::db {

// One marker: the colon and the name after it.
struct ParamMarker {
    size_t offset;  // of the colon
    size_t length;  // the colon and the name

    std::string_view nameIn(std::string_view text) const { return text.substr(offset + 1, length - 1); }
};

// States of the scan, over bytes (UTF-8 is opaque: only ASCII is significant):
//   code          -> ' string, " quoted name, -- line comment, /* block comment,
//                    q'<d> alternative string, ':' + name byte: a marker
//   string        -> '' stays inside, ' ends it
//   quoted name   -> "" stays inside, " ends it
//   line comment  -> line feed or carriage return ends it
//   block comment -> */ ends it (the * of its /* is no part of that)
//   alt. string   -> the closing delimiter then ' ends it
// An unterminated string or comment simply runs to the end of the text.
std::vector<ParamMarker> findParamMarkers(std::string_view text);

// The text with every marker replaced by "?".
std::string serverTextOf(std::string_view text, const std::vector<ParamMarker>& markers);

}  // namespace vesk::db
