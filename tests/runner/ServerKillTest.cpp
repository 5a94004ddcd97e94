// The Firebird server dies in the middle of a run over TCP. The shared test
// server must keep running for everyone else, so this test starts a private
// server of its own (own configuration, security database, lock directory
// and port) and kills that one.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/ProgramRun.h"
#include "support/ScratchDatabase.h"

namespace fs = std::filesystem;

namespace {

// The installed Firebird tree; the private server links its shared, read-only parts from here.
const char* kFirebirdRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
// The installed security database; the private server uses a copy so the installed file is never
// changed.
const char* kSecurityDatabase = "/var/lib/firebird/3.0/system/security3.fdb";

// Binding to port 0 (the zeroed address leaves sin_port at 0) makes the kernel pick an unused
// loopback port, which getsockname reads back. The socket is closed so the server can bind that
// port. Returns -1 if either call fails.
int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// True once something accepts a TCP connection on the loopback port; used only to poll for the
// server's start.
bool portAnswers(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool open = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return open;
}

// A Firebird server in a directory of its own, killed (by its PID) at the latest when the object goes.
class PrivateServer {
public:
    PrivateServer() {
        // Opens the directory fully, so the forked server can create its databases and lock files
        // there.
        fs::permissions(dir_.Path(), fs::perms::all);
        const fs::path root = dir_.Path();
        // Links the engine's libraries, plugins, messages and character sets, while the
        // configuration, lock directory and security database below are the server's own.
        for (const char* entry : {"UDF", "firebird.msg", "intl", "lib", "plugins", "plugins.conf", "fbtrace.conf"})
            fs::create_symlink(fs::path(kFirebirdRoot) / entry, root / entry);
        fs::create_directory(root / "lock");
        port_ = freePort();
        // The port from freePort, loopback only, and a security database pointing at the copy in
        // this directory, so nothing reaches the shared server's settings.
        std::ofstream(root / "firebird.conf") << "RemoteServicePort = " << port_ << "\nRemoteBindAddress = 127.0.0.1\n"
                                              << "SecurityDatabase = " << (root / "security3.fdb").string() << "\n";
        std::ofstream(root / "databases.conf") << "";
        // A copy of the installed security database, with SYSDBA's password set in it.
        fs::copy_file(kSecurityDatabase, root / "security3.fdb");
        auto setPassword = dir_.WriteFile("password.sql", "CREATE OR ALTER USER SYSDBA PASSWORD 'masterkey' USING PLUGIN Srp;\nCOMMIT;\n");
        int status = -1;
        // environment() makes isql use this directory's configuration and lock area while it sets
        // the password in the copy. A nonzero status aborts the constructor before any server is
        // forked.
        std::string out = RunShell(environment() + " isql-fb -q -user SYSDBA -i " + ShellQuote(setPassword.string()) +
                                       " " + ShellQuote((root / "security3.fdb").string()),
                                   &status);
        if (status != 0) throw std::runtime_error("cannot prepare the private security database: " + out);

        // In the child, setsid detaches the server into its own session. FIREBIRD and
        // FIREBIRD_LOCK point it at this directory. _exit(127) ends the child if exec fails,
        // without running the parent's test code or destructors.
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setsid();
            ::setenv("FIREBIRD", root.c_str(), 1);
            ::setenv("FIREBIRD_LOCK", (root / "lock").c_str(), 1);
            ::execl("/usr/sbin/firebird", "firebird", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Polls up to 100 times at 100 ms, about ten seconds, until the port accepts connections.
        for (int i = 0; i < 100 && !portAnswers(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!portAnswers(port_)) throw std::runtime_error("the private server did not start");
    }
    ~PrivateServer() { Kill(); }
    PrivateServer(const PrivateServer&) = delete;
    PrivateServer& operator=(const PrivateServer&) = delete;

    // SIGKILL gives the server no chance to shut down cleanly. waitpid reaps it, and resetting
    // pid_ makes a later call, such as the destructor after an explicit Kill, do nothing.
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // What a client names to reach a file through this server.
    std::string ConnectString(const fs::path& file) const { return "127.0.0.1/" + std::to_string(port_) + ":" + file.string(); }
    const fs::path& Dir() const { return dir_.Path(); }
    // A prefix for shell commands, so that isql run through RunShell uses the private
    // configuration and lock directory.
    std::string environment() const {
        return "FIREBIRD=" + ShellQuote(dir_.Path().string()) + " FIREBIRD_LOCK=" + ShellQuote((dir_.Path() / "lock").string());
    }

private:
    // Declared before pid_ and destroyed after the destructor body has run Kill, so the server is
    // gone before its directory is removed.
    TempDir dir_;
    int port_ = -1;
    pid_t pid_ = -1;
};

TEST(ServerKill, RunEndsWithAnErrorAndKeepsOnlyCommittedWork) {
    PrivateServer server;
    const fs::path file = server.Dir() / "killed.fdb";
    auto create = server.Dir().string() + "/create.sql";
    std::ofstream(create) << "CREATE DATABASE '" << server.ConnectString(file)
                          << "' USER 'SYSDBA' PASSWORD 'masterkey';\nCREATE TABLE T (ID INTEGER);\nCOMMIT;\n";
    int status = -1;
    // Creates the database through the private server: the script itself names the connect string
    // and the user.
    std::string out = RunShell("isql-fb -q -i " + ShellQuote(create), &status);
    ASSERT_EQ(status, 0) << out;

    // The block runs for up to 60 seconds; the server is killed while it runs.
    const fs::path script = server.Dir() / "long.sql";
    std::ofstream(script) << "INSERT INTO T VALUES (1);\nCOMMIT WORK;\nINSERT INTO T VALUES (2);\n"
                             "EXECUTE BLOCK AS\nDECLARE S TIMESTAMP;\nBEGIN\n  S = CAST('NOW' AS TIMESTAMP);\n"
                             "  WHILE (DATEDIFF(SECOND FROM S TO CAST('NOW' AS TIMESTAMP)) < 60) DO S = S;\nEND;\n"
                             "INSERT INTO T VALUES (3);\n";
    const fs::path log = server.Dir() / "run.log";
    // The program runs on its own thread while this one watches the server. If an assertion
    // returns early, the future from std::async still waits for the run in its destructor, so the
    // captured locals outlive it.
    auto run = std::async(std::launch::async, [&] {
        return RunVeskrun({script.string(), "-D" + server.ConnectString(file), "-Pmasterkey", "-E", "-V" + log.string()});
    });
    // Kill the server once the block is running.
    const std::string watch = "SET LIST ON;\nSELECT COUNT(*) AS BUSY FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                              "MON$SQL_TEXT STARTING WITH 'EXECUTE BLOCK';\n";
    std::ofstream(server.Dir() / "watch.sql") << watch;
    const std::regex busy("BUSY +1");
    bool running = false;
    // Up to 100 polls, 200 ms apart plus each isql run, until the block is seen running.
    for (int i = 0; i < 100 && !running; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        running = std::regex_search(RunShell("isql-fb -q -user SYSDBA -password masterkey -i " +
                                             ShellQuote((server.Dir() / "watch.sql").string()) + " " +
                                             ShellQuote(server.ConnectString(file))),
                                    busy);
    }
    ASSERT_TRUE(running);
    server.Kill();
    // The program must notice the lost connection and end within 90 seconds; otherwise the test
    // fails here instead of hanging.
    ASSERT_EQ(run.wait_for(std::chrono::seconds(90)), std::future_status::ready);
    ProgramResult result = run.get();

    EXPECT_EQ(result.exitStatus, 1);
    auto lines = LogFileMessages(ReadFileBytes(log));
    // Exactly four messages: the script line, the block's statement, its error and the final
    // summary. No later statement may run after the failure.
    ASSERT_EQ(lines.size(), 4u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Script: " + script.string());
    EXPECT_TRUE(lines[1].starts_with("Statement: EXECUTE BLOCK AS")) << lines[1];
    EXPECT_TRUE(lines[2].starts_with("Error in script at line 9, SQL code 0: ")) << lines[2];
    EXPECT_EQ(lines[3], "Completed with errors.");

    // With the server gone, the embedded engine reads what reached the disk.
    out = RunShell("echo 'SELECT ID FROM T;' | isql-fb -q " + ShellQuote(file.string()));
    EXPECT_NE(out.find("           1"), std::string::npos) << out;
    EXPECT_EQ(out.find("           2"), std::string::npos) << out;
    EXPECT_EQ(out.find("           3"), std::string::npos) << out;
}

}  // namespace
