/*
 * Quotes arguments for the shell and runs commands through popen, with the test credentials
 * exported first and standard error merged into the returned output.
 */
#include "support/Shell.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <stdexcept>

#include "support/Credentials.h"

// Each single quote becomes '\'' inside the surrounding quotes, so any text reaches the command as
// one word.
std::string ShellQuote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

std::string RunShell(const std::string& command, int* exitStatus) {
    ExportTestCredentials();
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("popen failed: " + command);
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    int status = pclose(pipe);
    // -1 when the shell was killed rather than exiting.
    if (exitStatus != nullptr) *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}
