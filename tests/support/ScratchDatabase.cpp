#include "support/ScratchDatabase.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "support/Credentials.h"
#include "support/PrivateServer.h"
#include "support/ServerAccess.h"

// Wraps the text in single quotes and writes each quote inside it as '\'' (close, escaped quote,
// reopen); it's becomes 'it'\''s'.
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
    // Standard error is redirected into the pipe, so error messages appear in the returned text; a
    // shell that did not exit normally yields status -1.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) throw std::runtime_error("popen failed: " + command);
    std::string out;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
    int status = pclose(pipe);
    if (exitStatus != nullptr) *exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

ScratchDatabase::ScratchDatabase(FirebirdSide side, const std::string& name) : side_(side) {
    // path_ is set in the body, after dir_ has made the directory.
    path_ = (dir_.Path() / name).string();
    create(side == FirebirdSide::Server ? "127.0.0.1:" + path_ : path_);
}

ScratchDatabase::ScratchDatabase(const PrivateServer& server, const std::string& name) : side_(FirebirdSide::Server) {
    path_ = (dir_.Path() / name).string();
    create(server.ConnectString(path_));
}

void ScratchDatabase::create(const std::string& connect) {
    // The directory is handed over first so that the server can create the file in it.
    HandToServer(dir_.Path());
    connect_ = connect;
    // isql logs in with ISC_USER and ISC_PASSWORD from the environment.
    auto script = dir_.WriteFile("create.sql", "CREATE DATABASE '" + connect_ + "' DEFAULT CHARACTER SET UTF8;\n");
    int status = 0;
    std::string out = RunShell("isql-fb -q -i " + ShellQuote(script.string()), &status);
    // A zero status is not enough on its own: the file must exist as well.
    if (status != 0 || !std::filesystem::exists(path_)) throw std::runtime_error("cannot create " + connect_ + ": " + out);
}

std::string ScratchDatabase::Isql(const std::string& sql) const { return isqlOn(connect_, sql); }

std::string ScratchDatabase::isqlOn(const std::string& connect, const std::string& sql) const {
    // Each call overwrites the same query.sql.
    auto script = dir_.WriteFile("query.sql", "SET LIST ON;\n" + sql + "\n");
    return RunShell("isql-fb -q -ch UTF8 -i " + ShellQuote(script.string()) + " " + ShellQuote(connect));
}

std::string ScratchDatabase::Values(const std::string& query) const { return valuesOn(connect_, query); }

// The bare path makes isql open the file with the embedded engine rather than through a server.
std::string ScratchDatabase::FileValues(const std::string& query) const { return valuesOn(path_, query); }

std::string ScratchDatabase::valuesOn(const std::string& connect, const std::string& query) const {
    // SET LIST gives "NAME   value" lines; keep the values only.
    std::string out = isqlOn(connect, query + ";");
    // Error output is returned unchanged, not cut down to values.
    if (out.find("SQLSTATE") != std::string::npos) return out;
    std::string values;
    size_t pos = 0;
    while (pos < out.size()) {
        size_t end = out.find('\n', pos);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty()) continue;
        // For "NAME    alice" the first blank is at 4 and the value starts at 8, giving "alice"; a
        // line with no blank is kept whole.
        size_t gap = line.find(' ');
        if (gap == std::string::npos) {
            values += line + "\n";
            continue;
        }
        size_t start = line.find_first_not_of(' ', gap);
        values += (start == std::string::npos ? std::string() : line.substr(start)) + "\n";
    }
    return values;
}
