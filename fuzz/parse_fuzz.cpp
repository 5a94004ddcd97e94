// Loads each input as a script file and parses it. A parse may fail with
// Exception; anything else (a crash, a sanitizer report, a broken invariant) is a finding.

#include <fcntl.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "common/Exceptions.h"
#include "engine/ScriptEngine.h"

namespace {

// One temporary file made by mkstemp under TMPDIR, or /tmp when that is unset or empty. It is
// reused for every input and unlinked on destruction. A failure aborts, because no input can be
// tested without the file.
class ScratchFile {
public:
    ScratchFile() {
        const char* dir = std::getenv("TMPDIR");
        path_ = std::string(dir && *dir ? dir : "/tmp") + "/veskrun-fuzz-XXXXXX";
        fd_ = ::mkstemp(path_.data());
        if (fd_ < 0) std::abort();
    }
    ~ScratchFile() {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    const std::string& write(const uint8_t* data, size_t size) {
        // Truncating first keeps a shorter input from leaving the tail of a longer earlier one.
        // The loop repeats pwrite at explicit offsets because one call may write only part of the
        // data.
        if (::ftruncate(fd_, 0) != 0) std::abort();
        size_t done = 0;
        while (done < size) {
            ssize_t n = ::pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
            if (n <= 0) std::abort();
            done += static_cast<size_t>(n);
        }
        return path_;
    }

private:
    std::string path_;
    int fd_ = -1;
};

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken invariant: %s\n", what);
        std::abort();
    }
}

// Each directive's FIndex must equal its position. Every statement that points at a directive must
// point at the very object stored at that index. A statement in an else branch must have a
// directive.
void checkParse(const TIBScriptEngine& engine) {
    const auto& directives = engine.Directives();
    for (size_t i = 0; i < directives.size(); ++i)
        require(directives[i]->FIndex == static_cast<int32_t>(i), "directive index");
    for (const auto& s : engine.Statements()) {
        require(!s->FSQL.empty(), "empty statement");
        require(s->FLine >= 1, "statement line");
        require(s->FDirective != nullptr || !s->FInElse, "else branch without directive");
        if (s->FDirective) {
            const auto index = static_cast<size_t>(s->FDirective->FIndex);
            require(index < directives.size() && directives[index].get() == s->FDirective, "statement directive");
        }
    }
}

}  // namespace

// Letter case is mapped by the locale, as in the program.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Not every system has "C.UTF-8", so the environment's locale is the fallback.
    if (std::setlocale(LC_ALL, "C.UTF-8") == nullptr) std::setlocale(LC_ALL, "");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static ScratchFile file;
    TIBScriptEngine engine;
    // A leading UTF-8 byte-order mark is expected to be dropped by the loader. The NUL search and
    // the text comparison therefore start behind it.
    const size_t skipped = size > 2 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
    const bool holdsNul = size > skipped && std::memchr(data + skipped, 0, size - skipped) != nullptr;
    try {
        engine.LoadFromFile(file.write(data, size));
    } catch (const Exception&) {
        // Loading must fail exactly for inputs holding a NUL byte after the mark, and succeed for
        // every other input.
        require(holdsNul, "only a NUL byte refuses a script");
        return 0;
    }
    require(!holdsNul, "a NUL byte is refused");
    const std::string_view text = engine.Script().Text();
    // The loaded text must equal the file byte for byte, so the loader neither converts nor
    // replaces any byte.
    require(text == std::string_view(reinterpret_cast<const char*>(data) + skipped, size - skipped),
            "loaded text is the file less its byte-order mark");

    std::string firstError;
    try {
        engine.ParseScript();
    } catch (const Exception& e) {
        // A parse error is not a finding. checkParse still runs on whatever the engine built
        // before the error.
        firstError = e.Message();
    }
    checkParse(engine);
    const size_t statements = engine.Statements().size();

    // A parse depends on the text alone.
    engine.Clear();
    // A second parse after Clear must give the same message and statement count, which catches
    // state left behind by the first parse.
    std::string secondError;
    try {
        engine.ParseScript();
    } catch (const Exception& e) {
        secondError = e.Message();
    }
    require(firstError == secondError && statements == engine.Statements().size(), "parse repeats");
    return 0;
}
