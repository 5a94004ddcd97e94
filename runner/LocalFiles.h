#pragma once
// Which files on this machine the command line names, so that a log file that
// is one of them can be refused before a byte of it is changed.

#include <cstddef>
#include <string>
#include <string_view>

// The path part of a connect string, whatever its host names (none, any name
// or address, with or without a port, "inet://" forms): the whole string when
// it has no host part. Empty when it has none (a host and no path). A path
// that names a file here is taken for that file, even where the host is
// another machine: refusing such a log file costs nothing.
std::string DatabasePath(std::string_view connectString);

// How many first bytes of a file tell whether it is a Firebird database.
inline constexpr std::size_t kDatabaseHeadSize = 20;

// True when the bytes begin like a Firebird database header page (also that
// of a shadow): page type 1, a page size Firebird knows, and an on-disk
// structure version carrying Firebird's flag. This catches the databases a
// connect string does not name as a path here: aliases, a server's relative
// paths.
bool IsDatabaseHead(std::string_view head);
