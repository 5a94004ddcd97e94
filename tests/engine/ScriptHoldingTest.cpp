// Where the script and its statement texts live: a script read from a pipe,
// whose size is not known beforehand, and statement texts that outlive the
// loading of another script.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/ScriptBuffer.h"
#include "engine/ScriptEngine.h"
#include "support/TempDir.h"

namespace {

// Loads what a writer thread sends through a named pipe.
std::string loadThroughPipe(const std::string& bytes) {
    TempDir dir;
    const std::string path = (dir.Path() / "script.pipe").string();
    if (::mkfifo(path.c_str(), 0600) != 0) ADD_FAILURE() << "mkfifo failed";
    std::thread writer([&] {
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0) return;
        // Small pieces, so that the reader meets partial reads.
        for (size_t at = 0; at < bytes.size(); at += 1000) {
            const size_t piece = std::min<size_t>(1000, bytes.size() - at);
            if (::write(fd, bytes.data() + at, piece) != static_cast<ssize_t>(piece)) break;
        }
        ::close(fd);
    });
    TIBScriptEngine engine;
    engine.LoadFromFile(path);
    writer.join();
    return std::string(engine.Script().Text());
}

TEST(ScriptHoldingTest, ScriptFromAPipe) {
    std::string big;
    for (int i = 0; big.size() < 300000; ++i) big += "INSERT INTO T VALUES (" + std::to_string(i) + ");\n";
    struct Case {
        std::string name;
        std::string bytes;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"nothing", "", ""},
        {"two bytes", "A;", "A;"},
        {"byte-order mark alone", "\xEF\xBB\xBF", ""},
        {"byte-order mark and more than one step", "\xEF\xBB\xBF" + big, big},
        {"several steps", big + big, big + big},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadThroughPipe(c.bytes), c.text);
    }
}

// A script that grows while it is read gets more room, whatever room it was
// sized for at first: a regular file's size (2 MB or more takes the room for
// huge pages) or a pipe's first small step.
TEST(ScriptHoldingTest, GrowingRoomKeepsItsBytes) {
    constexpr size_t kMegabyte = size_t{1} << 20;
    const size_t firstRooms[] = {3, 64 * 1024, 2 * kMegabyte - 1, 2 * kMegabyte, 3 * kMegabyte + 5};
    for (const size_t first : firstRooms) {
        SCOPED_TRACE("first room " + std::to_string(first));
        TScriptBuffer buffer(first);
        std::string expected;
        for (size_t room = first; room <= first + 12 * kMegabyte; room = room * 2 + kMegabyte) {
            buffer.Grow(room);
            ASSERT_GE(buffer.Capacity(), room);
            for (size_t at = expected.size(); at < room; ++at) {
                expected += static_cast<char>('a' + at % 23);
                buffer.Data()[at] = expected.back();
            }
            buffer.SetSize(expected.size());
            ASSERT_TRUE(buffer.View() == expected);
        }
    }
}

TEST(ScriptHoldingTest, StatementTextsOutliveAnotherScript) {
    // The second statement is no stretch of the script: the terminator after
    // the inner END is taken out.
    const std::string script =
        "INSERT INTO T VALUES (1);\n"
        "EXECUTE BLOCK AS BEGIN IF (1 = 1) THEN BEGIN END;END;\n"
        "{$IFEXISTS SELECT 1 FROM RDB$DATABASE}SELECT 2 FROM RDB$DATABASE;{$ENDIF}\n";
    TempDir dir;
    TIBScriptEngine engine;
    engine.LoadFromFile(dir.WriteFile("first.sql", script).string());
    engine.ParseScript();
    std::vector<std::string> before;
    for (const TIBScriptStatement* statement : engine.Statements()) before.emplace_back(statement->FSQL);
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[1], "EXECUTE BLOCK AS BEGIN IF (1 = 1) THEN BEGIN END END");
    EXPECT_EQ(before[2], "SELECT 2 FROM RDB$DATABASE;");

    // Texts of the same size, which may take the freed places.
    engine.LoadFromFile(dir.WriteFile("second.sql", std::string(script.size(), 'x')).string());
    engine.SetScriptText(std::string(script.size(), 'y'));
    std::vector<std::string> after;
    for (const TIBScriptStatement* statement : engine.Statements()) after.emplace_back(statement->FSQL);
    EXPECT_EQ(after, before);
}

}  // namespace
