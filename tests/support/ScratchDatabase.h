#pragma once
// A fresh Firebird database for one test, made by Firebird's own isql, in a
// temporary directory the server can reach. Server databases are created by
// the server (so the file belongs to user firebird) and are read through it.
// The login is $ISC_USER / $ISC_PASSWORD, else SYSDBA / masterkey.

#include <string>
#include <vector>

#include "support/ProgramRun.h"
#include "support/TempDir.h"

enum class FirebirdSide { Embedded, Server };

class ScratchDatabase {
public:
    explicit ScratchDatabase(FirebirdSide side, const std::string& name = "test.fdb");

    FirebirdSide Side() const { return side_; }
    // The file's absolute path.
    const std::string& Path() const { return path_; }
    // What a client names: the path for the embedded engine, 127.0.0.1:path for the server.
    const std::string& ConnectString() const { return connect_; }
    const TempDir& Dir() const { return dir_; }

    // Runs SQL through isql (statements separated by ";") and returns its output, errors included.
    std::string Isql(const std::string& sql) const;
    // The values of a one-column query, one per line, as isql lists them; "<null>" for NULL.
    std::string Values(const std::string& query) const;

private:
    TempDir dir_;
    FirebirdSide side_;
    std::string path_;
    std::string connect_;
};

std::string FirebirdUser();
std::string FirebirdPassword();
// The login as isql and veskrun read it from their environment, so no password is on a command line.
std::map<std::string, std::optional<std::string>> FirebirdLoginEnvironment();
// Runs Firebird's isql with these arguments and the login in its environment.
ProgramResult RunIsql(const std::vector<std::string>& args, const std::filesystem::path& workDir = {});

// Runs a command through the shell; returns its standard output and error together.
std::string RunShell(const std::string& command, int* exitStatus = nullptr);
// Quotes a text for the shell.
std::string ShellQuote(const std::string& text);
