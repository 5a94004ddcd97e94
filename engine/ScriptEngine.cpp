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
    int get() const { return fd_; }

private:
    int fd_;
};

constexpr size_t kMaxScriptSize = static_cast<size_t>(std::numeric_limits<int32_t>::max());

[[noreturn]] void raiseTooLarge(const std::string& fileName) {
    throw EStreamError("Script file \"" + fileName + "\" is too large: 2 GiB or more");
}

// Reads until `size` bytes are in or the file ends; gives the count read.
size_t readUpTo(int fd, char* into, size_t size, const std::string& fileName) {
    size_t filled = 0;
    while (filled < size) {
        const ssize_t n = ::read(fd, into + filled, size - filled);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw EStreamError("Unable to read file \"" + fileName + "\": " + std::strerror(errno));
        }
        if (n == 0) break;
        filled += static_cast<size_t>(n);
    }
    return filled;
}

// The script's bytes, less a UTF-8 byte-order mark. The size the descriptor
// gives sizes the buffer once; the file may still grow while it is read, and
// a pipe's size is not known, so reading goes on in growing steps until the end.
TScriptBuffer readScriptFile(const std::string& fileName) {
    FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) RaiseFileOpenError(fileName, errno);
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) RaiseFileOpenError(fileName, errno);
    if (S_ISDIR(info.st_mode)) RaiseFileOpenError(fileName, EISDIR);
    if (info.st_size > 0 && static_cast<uint64_t>(info.st_size) > kMaxScriptSize) raiseTooLarge(fileName);

    char head[3];
    const size_t headSize = readUpTo(file.get(), head, sizeof head, fileName);
    const size_t kept = std::string_view(head, headSize) == "\xEF\xBB\xBF" ? 0 : headSize;
    const auto known = static_cast<size_t>(S_ISREG(info.st_mode) ? std::max<off_t>(info.st_size, 0) : 0);
    TScriptBuffer bytes(known > headSize ? known - headSize + kept : kept);
    if (kept > 0) std::memcpy(bytes.Data(), head, kept);
    size_t filled = kept + readUpTo(file.get(), bytes.Data() + kept, bytes.Capacity() - kept, fileName);
    while (filled == bytes.Capacity()) {
        char probe;
        if (readUpTo(file.get(), &probe, 1, fileName) == 0) break;
        if (filled >= kMaxScriptSize) raiseTooLarge(fileName);
        bytes.Grow(std::min(kMaxScriptSize, std::max<size_t>(2 * bytes.Capacity(), 64 * 1024)));
        bytes.Data()[filled++] = probe;
        filled += readUpTo(file.get(), bytes.Data() + filled, bytes.Capacity() - filled, fileName);
    }
    bytes.SetSize(filled);
    return bytes;
}

// The server's lexer ends a statement at a NUL byte outside a literal, so the
// rest of the statement would be lost: such a script is refused whole.
void refuseNulBytes(std::string_view text) {
    const size_t at = text.find('\0');
    if (at != std::string_view::npos) {
        throw Exception("Script holds a NUL byte " + PositionText(PointAtOffset(text, at)));
    }
}

}  // namespace

TIBScriptEngine::TIBScriptEngine() : FQuery(std::make_unique<TZQuery>()) {}

// Members go in reverse order: statements before the directives they refer to.
TIBScriptEngine::~TIBScriptEngine() = default;

void TIBScriptEngine::refuseWhileRunning(std::string_view operation) const {
    if (FRunning) throw Exception(std::string(operation) + " is not allowed while ExecuteScript runs");
}

void TIBScriptEngine::Clear() {
    refuseWhileRunning("Clear");
    clearLists();
}

void TIBScriptEngine::clearLists() {
    // The query may still use a statement's text.
    FQuery->SetSQL({});
    FStatements.clear();
    FDirectives.clear();
}

void TIBScriptEngine::SetScriptText(std::string text) {
    refuseWhileRunning("SetScriptText");
    FScript.SetText(std::move(text));
}

void TIBScriptEngine::LoadFromFile(const std::string& fileName) {
    refuseWhileRunning("LoadFromFile");
    TScriptBuffer bytes = readScriptFile(fileName);
    // Bytes that are not UTF-8 stay as they are: the server refuses them in a
    // literal, and a conversion to another character set names them.
    refuseNulBytes(bytes.View());
    FScript.SetText(std::move(bytes));
}

void TIBScriptEngine::ParseScript() {
    refuseWhileRunning("ParseScript");
    TScriptParser parser(FScript, FStatements, FDirectives);
    parser.Run();
}
