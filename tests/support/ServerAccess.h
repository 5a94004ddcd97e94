#pragma once
// Directories whose files a Firebird server creates and opens. The installed
// server and the private ones run as user firebird when started by root, a
// server may as well run as root or as the developer: the directory is given
// to user firebird where that can be done, and opened to everyone otherwise.

#include <filesystem>

void HandToServer(const std::filesystem::path& directory);
