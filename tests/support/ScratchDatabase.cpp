#include "support/ScratchDatabase.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

std::string environmentOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

std::string FirebirdUser() { return environmentOr("ISC_USER", "SYSDBA"); }

std::string FirebirdPassword() { return environmentOr("ISC_PASSWORD", "masterkey"); }

std::map<std::string, std::optional<std::string>> FirebirdLoginEnvironment() {
    return {{"ISC_USER", FirebirdUser()}, {"ISC_PASSWORD", FirebirdPassword()}};
}

ProgramResult RunIsql(const std::vector<std::string>& args, const std::filesystem::path& workDir) {
    // The shell finds isql-fb on PATH; the arguments pass unquoted as "$@".
    std::vector<std::string> shellArgs{"-c", "exec isql-fb \"$@\"", "isql-fb"};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    ProgramRunOptions options;
    options.workDir = workDir;
    options.env = FirebirdLoginEnvironment();
    return RunProgram("/bin/sh", shellArgs, options);
}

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
    // The server runs as user firebird and must reach the directory.
    std::filesystem::permissions(dir_.Path(), std::filesystem::perms::all);
    path_ = (dir_.Path() / name).string();
    connect_ = side == FirebirdSide::Server ? "127.0.0.1:" + path_ : path_;
    auto script = dir_.WriteFile("create.sql", "CREATE DATABASE '" + connect_ + "' DEFAULT CHARACTER SET UTF8;\n");
    ProgramResult run = RunIsql({"-q", "-i", script.string()});
    if (run.exitStatus != 0 || !std::filesystem::exists(path_))
        throw std::runtime_error("cannot create " + connect_ + ": " + run.output + run.errorOutput);
}

std::string ScratchDatabase::Isql(const std::string& sql) const {
    auto script = dir_.WriteFile("query.sql", "SET LIST ON;\n" + sql + "\n");
    ProgramResult run = RunIsql({"-q", "-ch", "UTF8", "-i", script.string(), connect_});
    return run.output + run.errorOutput;
}

std::string ScratchDatabase::Values(const std::string& query) const {
    // SET LIST gives "NAME   value" lines; keep the values only.
    std::string out = Isql(query + ";");
    if (out.find("SQLSTATE") != std::string::npos) return out;
    std::string values;
    size_t pos = 0;
    while (pos < out.size()) {
        size_t end = out.find('\n', pos);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty()) continue;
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
