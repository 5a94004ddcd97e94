#include "engine/ScriptEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "common/Exceptions.h"
#include "db/ZQuery.h"
#include "engine/ScriptParser.h"
#include "engine/ScriptText.h"

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

constexpr size_t kMaxScriptSize = static_cast<size_t>(std::numeric_limits<int32_t>::max());

[[noreturn]] void RaiseTooLarge(const std::string& fileName) {
    throw EStreamError("Script file \"" + fileName + "\" is too large: 2 GiB or more");
}

// The whole file, read while it is open; another process may write it meanwhile,
// so the size found at the start is only a hint.
std::string ReadWholeFile(const std::string& fileName) {
    FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) RaiseFileOpenError(fileName, errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) RaiseFileOpenError(fileName, errno);
    if (S_ISDIR(info.st_mode)) RaiseFileOpenError(fileName, EISDIR);
    if (info.st_size > 0 && static_cast<uint64_t>(info.st_size) > kMaxScriptSize) RaiseTooLarge(fileName);

    std::string bytes;
    bytes.resize(info.st_size > 0 ? static_cast<size_t>(info.st_size) : 4096);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() >= kMaxScriptSize) {
                char probe;
                ssize_t more = ::read(file.Get(), &probe, 1);
                if (more > 0) RaiseTooLarge(fileName);
                break;
            }
            bytes.resize(std::min(kMaxScriptSize, bytes.size() * 2));
        }
        ssize_t n = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EStreamError("Unable to read file \"" + fileName + "\": " + std::strerror(errno));
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    bytes.resize(filled);
    return bytes;
}

// The server's lexer ends a statement at a NUL byte outside a literal, so the
// rest of the statement would be lost: such a script is refused whole.
void RefuseNulBytes(const std::string& text) {
    const size_t at = text.find('\0');
    if (at != std::string::npos) {
        throw Exception("Script holds a NUL byte " + TIBScriptEngine::PositionText(PointAtOffset(text, at)));
    }
}

}  // namespace

TIBScriptEngine::TIBScriptEngine() : FQuery(std::make_unique<TZQuery>()) {}

// Members go in reverse order: statements before the directives they refer to.
TIBScriptEngine::~TIBScriptEngine() = default;

void TIBScriptEngine::Clear() {
    FStatements.clear();
    FDirectives.clear();
}

void TIBScriptEngine::LoadFromFile(const std::string& fileName) {
    std::string bytes = ReadWholeFile(fileName);
    // Bytes that are not UTF-8 stay as they are: the server refuses them in a
    // literal, and a conversion to another character set names them.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    RefuseNulBytes(bytes);
    FScript.SetText(std::move(bytes));
}

std::string TIBScriptEngine::PositionText(const TStreamPoint& point) {
    return "at line " + std::to_string(point.Line) + ", pos " + std::to_string(point.Pos);
}

void TIBScriptEngine::ParseScript() {
    TScriptParser parser(FScript, FStatements, FDirectives);
    parser.Run();
}
