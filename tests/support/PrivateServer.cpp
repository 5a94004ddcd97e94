#include "support/PrivateServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/Credentials.h"
#include "support/Ports.h"
#include "support/ServerAccess.h"

namespace fs = std::filesystem;

namespace {

// True once the child has ended; reaps it.
bool ended(pid_t pid) {
    int status = 0;
    return ::waitpid(pid, &status, WNOHANG) == pid;
}

}  // namespace

PrivateServer::PrivateServer() : dataDir_(dir_.Path() / "data") {
    HandToServer(dir_.Path());
    fs::create_directory(dataDir_);
    HandToServer(dataDir_);
    port_ = FreePort();
    ExportTestCredentials();
    const fs::path serverDir = dir_.Path() / "server";
    const std::string script = std::string(VESKRUN_SOURCE_DIR) + "/scripts/firebird-server.sh";
    const std::string port = std::to_string(port_);
    const std::string output = (dir_.Path() / "server.out").string();

    pid_ = ::fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out >= 0) {
            ::dup2(out, STDOUT_FILENO);
            ::dup2(out, STDERR_FILENO);
        }
        if (in >= 0) ::dup2(in, STDIN_FILENO);
        ::execl("/bin/bash", "bash", script.c_str(), "run", serverDir.c_str(), port.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The layout takes a moment; the server then opens its port.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!PortAnswers(port_)) {
        if (ended(pid_)) {
            pid_ = -1;
            throw std::runtime_error("the private server did not start: " + ReadFileBytes(output));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            stop(SIGKILL);
            throw std::runtime_error("the private server did not open port " + port + ": " + ReadFileBytes(output));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

PrivateServer::~PrivateServer() { stop(SIGTERM); }

std::string PrivateServer::ConnectString(const fs::path& file) const {
    return "127.0.0.1/" + std::to_string(port_) + ":" + file.string();
}

void PrivateServer::Kill() { stop(SIGKILL); }

void PrivateServer::stop(int signal) {
    if (pid_ <= 0) return;
    // pid_ is this process's unreaped child: the number cannot belong to anyone else.
    ::kill(pid_, signal);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ended(pid_)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    pid_ = -1;
}
