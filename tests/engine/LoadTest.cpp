// Loading script files into the engine and reading the text back.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <filesystem>
#include <string>

#include "common/Exceptions.h"
#include "engine/ScriptEngine.h"
#include "support/TempDir.h"

namespace {

using namespace std::string_literals;

// One file to load: its raw bytes and the text the engine should hold once it is loaded.
struct LoadCase {
    std::string name;
    std::string fileBytes;
    std::string text;
};

// The loaded text replaces whatever the engine held before.
TEST(LoadTest, FileBytesToText) {
    // Only one leading byte-order mark is dropped, and line ends are kept as they are.
    const std::vector<LoadCase> cases = {
        {"empty file", "", ""},
        {"byte-order mark alone", "\xEF\xBB\xBF", ""},
        {"byte-order mark dropped", "\xEF\xBB\xBFSELECT 1;", "SELECT 1;"},
        {"one mark dropped, a second one kept", "\xEF\xBB\xBF\xEF\xBB\xBFX;", "\xEF\xBB\xBFX;"},
        {"UTF-8 kept", "SELECT 'é€😀' FROM \"Таблица\";", "SELECT 'é€😀' FROM \"Таблица\";"},
        {"CR LF kept", "A;\r\nB;\n", "A;\r\nB;\n"},
    };
    TempDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TIBScriptEngine engine;
        // The engine starts with other text, so each case shows that loading replaces it.
        engine.SetScriptText("SELECT 0;");
        engine.LoadFromFile(dir.WriteFile("script.sql", c.fileBytes).string());
        EXPECT_EQ(engine.Script().Text(), c.text);
        // Size counts bytes, so it must match the byte length of the expected text; loading alone
        // parses nothing, so no statements are listed.
        EXPECT_EQ(engine.Script().Size(), static_cast<int32_t>(c.text.size()));
        EXPECT_TRUE(engine.Statements().empty());
    }
}

// Bytes that are not UTF-8 reach the parser and the database as they are:
// the server refuses them in a literal, a character set conversion names them.
TEST(LoadTest, BytesThatAreNotUtf8AreKept) {
    // A byte-order mark is dropped only when all three of its bytes are present; every other
    // sequence, valid UTF-8 or not, is kept byte for byte.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a first character from U+F000 up", "\xEF\x80\x80X;"},
        {"0xEF 0xBB without 0xBF", "\xEF\xBB\xC0X;"},
        {"one byte 0xEF", "\xEF"},
        {"two bytes from 0xEF", "\xEF\xBB"},
        {"single-byte code page", "INSERT INTO T VALUES ('caf\xE9 \xE9\xE9');"},
        {"truncated sequence then ASCII",
         "a\xE2\x82"
         "b"},
        {"overlong and surrogate forms", "\xC0\xAF|\xED\xA0\x80|"},
        {"neighbours that form UTF-8", "\xC3\xA9\xA9"},
    };
    TempDir dir;
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        TIBScriptEngine engine;
        engine.LoadFromFile(dir.WriteFile("script.sql", bytes).string());
        EXPECT_EQ(engine.Script().Text(), bytes);
    }
}

// The server's lexer stops at a NUL outside a literal: the rest of the
// statement would be lost, so such a script is refused whole.
TEST(LoadTest, NulByteRefusesTheScript) {
    // A NUL is refused wherever it sits, in a literal or a comment as well, and the first one is
    // the one reported; CR LF, a lone LF and a lone CR each end one line, while LF then CR ends
    // two.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"DELETE FROM T\0 WHERE ID = 2;"s, "at line 1, pos 13"},
        {"\0"s, "at line 1, pos 0"},
        {"\xEF\xBB\xBF\0"s, "at line 1, pos 0"},
        {"A;\r\nB\0"s, "at line 2, pos 4"},
        {"A;\nB\0"s, "at line 2, pos 3"},
        {"A;\rB\0"s, "at line 2, pos 3"},
        {"A;\n\rB\0"s, "at line 3, pos 3"},
        {"SELECT 'a\0b' FROM A;"s, "at line 1, pos 9"},
        {"-- c\0\nA; \0"s, "at line 1, pos 4"},
    };
    TempDir dir;
    for (const auto& [bytes, position] : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        TIBScriptEngine engine;
        engine.SetScriptText("previous");
        try {
            engine.LoadFromFile(dir.WriteFile("nul.sql", bytes).string());
            ADD_FAILURE() << "loaded";
        } catch (const Exception& e) {
            // The error is a plain Exception, not the open error, and the text loaded before is
            // kept.
            EXPECT_EQ(e.ClassName(), "Exception");
            EXPECT_EQ(e.Message(), "Script holds a NUL byte " + position);
        }
        EXPECT_EQ(engine.Script().Text(), "previous");
    }
}

TEST(LoadTest, TextStaysUtf8UnderTheCLocale) {
    // setlocale may overwrite the buffer it returns on its next call, so the old name is copied
    // into a string before the locale changes.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    TempDir dir;
    TIBScriptEngine engine;
    engine.LoadFromFile(dir.WriteFile("s.sql", "INSERT INTO T VALUES ('Grüße');").string());
    const std::string text(engine.Script().Text());
    // The locale is put back before the check, so a failing check cannot leave the other tests
    // under the C locale.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(text, "INSERT INTO T VALUES ('Grüße');");
}

// The message carries the quoted path and the system's reason, and a failed load keeps the text
// the engine held before.
void expectOpenError(const std::string& path, const std::string& reason) {
    TIBScriptEngine engine;
    engine.SetScriptText("previous");
    try {
        engine.LoadFromFile(path);
        ADD_FAILURE() << "no error for " << path;
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.ClassName(), "EFOpenError");
        EXPECT_EQ(e.Message(), "Unable to open file \"" + path + "\": " + reason);
    }
    EXPECT_EQ(engine.Script().Text(), "previous");
}

TEST(LoadTest, FilesThatCannotBeOpened) {
    TempDir dir;
    expectOpenError((dir.Path() / "missing.sql").string(), "No such file or directory");
    // Opening a directory fails with "Is a directory", as a missing file fails with its own
    // reason.
    expectOpenError(dir.Path().string(), "Is a directory");
}

TEST(LoadTest, FileWithoutReadPermission) {
    TempDir dir;
    const auto path = dir.WriteFile("secret.sql", "SELECT 1;");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    // Any user but root is refused by the file's empty permissions.
    if (::geteuid() != 0) {
        expectOpenError(path.string(), "Permission denied");
        return;
    }
    // Root reads every file: try as an ordinary user in a child process, who
    // may enter the directory but not read the file.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_all | std::filesystem::perms::others_exec);
    // The child reports through its exit status: 0 refused as expected, 1 loaded, 2 some other
    // error, 3 unable to switch users.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int status = 3;
        // The group is changed first, while the process can still change it; after setuid it no
        // longer could.
        if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
            try {
                TIBScriptEngine engine;
                engine.LoadFromFile(path.string());
                status = 1;
            } catch (const EFOpenError& e) {
                status = e.Message() == "Unable to open file \"" + path.string() + "\": Permission denied" ? 0 : 2;
            } catch (...) {
                status = 2;
            }
        }
        ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // A status of 3 means the child could not become the ordinary user, so nothing was tested and
    // the test is skipped.
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "cannot become an ordinary user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: loaded, 2: other error";
}

}  // namespace
