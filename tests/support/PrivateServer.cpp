#include "support/PrivateServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "support/Credentials.h"
#include "support/Ports.h"
#include "support/ServerAccess.h"

namespace fs = std::filesystem;

namespace {

// True once the child has ended, without reaping it.
bool ended(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Waits until the descriptor of a process says it has ended; false after `limit`.
bool waitForEnd(int pidFd, std::chrono::seconds limit) {
    pollfd end = {pidFd, POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const int ready = ::poll(&end, 1, static_cast<int>(left.count()));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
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
    pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
    if (pidFd_ < 0) {
        stop(SIGKILL);
        throw std::runtime_error("pidfd_open failed");
    }
    // The layout takes a moment; the server then opens its port. Firebird's
    // server says nothing when it is ready (no output, no notice, no socket
    // it could be handed): its port answering is the only sign.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!PortAnswers(port_)) {
        if (ended(pid_)) {
            stop(SIGKILL);
            throw std::runtime_error("the private server did not start: " + ReadFileBytes(output));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            stop(SIGKILL);
            throw std::runtime_error("the private server did not open port " + port + ": " + ReadFileBytes(output));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

PrivateServer::~PrivateServer() {
    stop(SIGTERM);
    if (pidFd_ >= 0) ::close(pidFd_);
}

std::string PrivateServer::ConnectString(const fs::path& file) const {
    return "127.0.0.1/" + std::to_string(port_) + ":" + file.string();
}

void PrivateServer::Kill() { stop(SIGKILL); }

// pid_ is this process's unreaped child: the number cannot belong to anyone else.
void PrivateServer::Pause() {
    if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void PrivateServer::Resume() {
    if (pid_ > 0) ::kill(pid_, SIGCONT);
}

void PrivateServer::stop(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    ::kill(pid_, SIGCONT);  // a paused server takes its signal only when it goes on
    if (signal != SIGKILL && (pidFd_ < 0 || !waitForEnd(pidFd_, std::chrono::seconds(20)))) ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}
