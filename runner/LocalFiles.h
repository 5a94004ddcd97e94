#pragma once
// Which files on this machine the command line names, so that a log file that
// is one of them can be refused before it is opened.

#include <string>
#include <string_view>

// True when both names lead to one existing file (device and inode, links
// followed). A name that leads to no file is no file at all.
bool IsSameExistingFile(const std::string& first, const std::string& second);

// The file on this machine that a connect string opens: the whole string when
// it has no host part (the embedded engine), or the absolute path behind
// "localhost:", "127.0.0.1:" or "[::1]:" (with or without "/port") or behind
// "inet://" (also "inet4://", "inet6://") and one of those hosts; empty otherwise.
// A relative path on the local server is the server's own (its directory and
// aliases), and is not looked for.
std::string LocalDatabaseFile(std::string_view connectString);
