#pragma once
// A Firebird server of the test's own, for tests that kill a server or must
// not disturb the one on 127.0.0.1:3050 that everyone shares. It is laid out
// by scripts/firebird-server.sh (the same layout scripts/test.sh uses when no
// server runs): a temporary directory with its configuration, a copy of the
// security database holding ISC_USER's password, its own lock and temporary
// directories, on a free port of 127.0.0.1. It is the test's child process
// and is stopped by that PID at the latest when the object goes.
//
//   PrivateServer server;
//   std::string db = server.ConnectString(server.DataDir() / "t.fdb");  // 127.0.0.1/<port>:<path>
//   ...
//   server.Kill();  // SIGKILL, as a crash would

#include <sys/types.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

class PrivateServer {
public:
    PrivateServer();
    ~PrivateServer();  // stops the server (SIGTERM, then SIGKILL) unless it is gone already
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    // "127.0.0.1/<port>:<file>": what a client names to reach a file through this server.
    std::string ConnectString(const std::filesystem::path& file) const;
    // A directory for database files, reachable by the server.
    const std::filesystem::path& DataDir() const { return dataDir_; }
    // Kills the server at once (SIGKILL) and waits until it is gone.
    void Kill();
    // Stops the server where it is (SIGSTOP): whoever waits for an answer
    // from it waits until Resume().
    void Pause();
    void Resume();

private:
    void stop(int signal);

    TempDir dir_;
    std::filesystem::path dataDir_;
    int port_ = -1;
    pid_t pid_ = -1;
    int pidFd_ = -1;  // readable once the server has ended
};
