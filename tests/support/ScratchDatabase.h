#pragma once
// A fresh Firebird database for one test, made by Firebird's own isql, in a
// temporary directory the server can reach. Server databases are created by
// the server (so the file belongs to the server's user) and are read through
// it. isql logs in as ISC_USER with ISC_PASSWORD (support/Credentials.h).

#include <string>

#include "support/TempDir.h"

enum class FirebirdSide { Embedded, Server };

class PrivateServer;

class ScratchDatabase {
public:
    explicit ScratchDatabase(FirebirdSide side, const std::string& name = "test.fdb");
    // On a test's own server instead of the one on 127.0.0.1:3050.
    explicit ScratchDatabase(const PrivateServer& server, const std::string& name = "test.fdb");

    FirebirdSide Side() const { return side_; }
    // The file's absolute path.
    const std::string& Path() const { return path_; }
    // What a client names: the path for the embedded engine, 127.0.0.1:path for the
    // server, 127.0.0.1/port:path for a private one.
    const std::string& ConnectString() const { return connect_; }
    const TempDir& Dir() const { return dir_; }

    // Runs SQL through isql (statements separated by ";") and returns its output, errors included.
    std::string Isql(const std::string& sql) const;
    // The values of a one-column query, one per line, as isql lists them; "<null>" for NULL.
    std::string Values(const std::string& query) const;
    // The same read by the embedded engine from the file, for a database whose server is gone.
    std::string FileValues(const std::string& query) const;

private:
    void create(const std::string& connect);
    std::string isqlOn(const std::string& connect, const std::string& sql) const;
    std::string valuesOn(const std::string& connect, const std::string& query) const;

    TempDir dir_;
    FirebirdSide side_;
    std::string path_;
    std::string connect_;
};

// Runs a command through the shell, with ISC_USER and ISC_PASSWORD in its
// environment; returns its standard output and error together.
std::string RunShell(const std::string& command, int* exitStatus = nullptr);
// Quotes a text for the shell.
std::string ShellQuote(const std::string& text);
