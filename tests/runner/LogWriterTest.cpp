/*
 * Table-driven unit tests for the runner's helpers: duration text, connect-string normalisation
 * and path extraction, recognition of a database file's first bytes, log file writing and the
 * default password. Each table test loops over a fixed array of inputs and expected outputs, and
 * names the input in its failure message. The log test points the shared Settings().LogStream at a
 * temporary file and closes it before reading the bytes back. The password test changes
 * ISC_PASSWORD in the process environment and puts back any value it found.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "runner/CommandLine.h"
#include "runner/LocalFiles.h"
#include "runner/LogWriter.h"
#include "runner/Settings.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {

TEST(FormatDuration, EveryFormAndThreshold) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0.5, "500ms"},
        {9.9999, "9999ms"},
        {10, "10s"},
        {42.7, "42s"},
        {179.9, "179s"},
        {180, "3m 00s"},
        {185.9, "3m 05s"},
        {192, "3m 12s"},
        {7212, "120m 12s"},
        {-3600, "-3600000ms"},
        {0, "0ms"},
        // Truncation toward zero, also below zero; minutes never become hours.
        {-0.0015, "-1ms"},
        {-0.0004, "0ms"},
        {-179.9, "-179900ms"},
        {239.99, "3m 59s"},
        {172800, "2880m 00s"},
    };
    for (const auto& c : cases) {
        // FormatDuration takes days, so each case in seconds is divided by 86400. The cases pin
        // the bands: under 10 s it prints milliseconds (9.9999 gives 9999ms), under 180 s whole
        // seconds (179.9 gives 179s), and from 180 s minutes with two-digit seconds (185.9 gives
        // 3m 05s). Every negative case here prints milliseconds.
        EXPECT_EQ(FormatDuration(c.seconds / 86400.0), c.text) << c.seconds << " s";
    }
}

TEST(ConnectString, Normalisation) {
    const struct {
        const char* value;
        const char* normalised;
    } cases[] = {
        {"/data/base.fdb", "127.0.0.1:/data/base.fdb"},
        {":/data/base.fdb", "127.0.0.1:/data/base.fdb"},
        {"srv:/data/base.fdb", "srv:/data/base.fdb"},
        {":", ""},
        {"::x", ":x"},
        {"", ""},
        {"base.fdb", "base.fdb"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormaliseConnectString(c.value), c.normalised) << c.value;
}

// The path part of a connect string, whatever its host says.
TEST(ConnectString, DatabasePath) {
    const struct {
        const char* connectString;
        const char* path;
    } cases[] = {
        {"base.fdb", "base.fdb"},
        {"dir/base.fdb", "dir/base.fdb"},
        {"127.0.0.1:/data/base.fdb", "/data/base.fdb"},
        {"127.1:/data/base.fdb", "/data/base.fdb"},
        {"LocalHost:/data/base.fdb", "/data/base.fdb"},
        {"127.0.0.1/3051:/data/base.fdb", "/data/base.fdb"},
        {"localhost/gds_db:/data/base.fdb", "/data/base.fdb"},
        {"localhost:base.fdb", "base.fdb"},
        {"srv:/data/base.fdb", "/data/base.fdb"},
        {"2130706433:/data/base.fdb", "/data/base.fdb"},
        // The client library's URL forms (lower-case protocol only) and IPv6 addresses.
        {"inet://localhost//data/base.fdb", "/data/base.fdb"},
        {"inet://127.0.0.1:3051//data/base.fdb", "/data/base.fdb"},
        {"inet4://LocalHost:gds_db//data/base.fdb", "/data/base.fdb"},
        {"inet6://[::1]:3050//data/base.fdb", "/data/base.fdb"},
        {"inet://localhost/base.fdb", "base.fdb"},
        {"inet://localhost", ""},
        {"INET://localhost//data/base.fdb", "//localhost//data/base.fdb"},  // a host named INET
        {"[::1]:/data/base.fdb", "/data/base.fdb"},
        {"[::ffff:127.0.0.1]/3051:/data/base.fdb", "/data/base.fdb"},
        {"[::1", "[::1"},
        {":x", ":x"},  // no host before the ':'
        {"x:", "x:"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(DatabasePath(c.connectString), c.path) << c.connectString;
}

// The first bytes of a Firebird 3 database (8 KB pages, ODS 12) and near misses.
TEST(ConnectString, DatabaseHead) {
    // The literal holds NUL bytes, so its length of 20 is passed explicitly; without it the string
    // would end at the first NUL.
    const std::string database("\x01\0\0\0\x70\0\0\0\0\0\0\0\0\0\0\0\x00\x20\x0c\x80", 20);
    // Copies the valid head and replaces one byte, so each negative case differs from a good head
    // at a single position.
    const auto changed = [&](std::size_t at, char byte) {
        std::string head = database;
        head[at] = byte;
        return head;
    };
    EXPECT_TRUE(IsDatabaseHead(database));
    // Bytes past the head do not matter, while a head one byte short is refused.
    EXPECT_TRUE(IsDatabaseHead(database + "more"));
    EXPECT_TRUE(IsDatabaseHead(changed(17, '\x80')));  // 32 KB pages
    EXPECT_TRUE(IsDatabaseHead(changed(18, '\x0d')));  // a later structure version
    EXPECT_FALSE(IsDatabaseHead(database.substr(0, 19)));
    EXPECT_FALSE(IsDatabaseHead(changed(0, '\x02')));   // another page type
    EXPECT_FALSE(IsDatabaseHead(changed(17, '\x21')));  // no page size
    EXPECT_FALSE(IsDatabaseHead(changed(19, '\x00')));  // no Firebird flag
    EXPECT_FALSE(IsDatabaseHead(""));
    EXPECT_FALSE(IsDatabaseHead("[01.02.2024 10:00:00] Script: a.sql\r"));
}

TEST(WriteLog, LogFileLineKeepsLineBreaksAndEndsWithOneCr) {
    TempDir dir;
    const auto path = dir.Path() / "run.log";
    // WriteLog writes through the global Settings().LogStream, which is pointed at the temporary
    // file here and closed before the file is read.
    Settings().LogStream = LogFileHandle::Create(path.string());
    WriteLog("SELECT 1\nFROM RDB$DATABASE;\n", kColourError);
    WriteLog("", kColourNormal);
    Settings().LogStream.Close();
    const std::string bytes = ReadFileBytes(path);
    // The multi-line message comes back whole, and the empty one as an empty entry. The CR count
    // equals the message count, so each message ends with exactly one CR and its line feeds are
    // not turned into CRs.
    EXPECT_EQ(LogFileMessages(bytes), (std::vector<std::string>{"SELECT 1\nFROM RDB$DATABASE;\n", ""}));
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 2);
    // The empty message leaves only the stamp's closing bracket and a space before its CR.
    EXPECT_TRUE(bytes.ends_with("] \r"));
}

TEST(DefaultPassword, EnvironmentBeforeBuildSetting) {
    // The current value is kept so it can be put back at the end; if the variable was unset, it
    // stays unset.
    const char* saved = std::getenv("ISC_PASSWORD");
    const std::string savedValue = saved ? saved : "";
    ::setenv("ISC_PASSWORD", "from-env", 1);
    EXPECT_EQ(RunnerSettings::DefaultPassword(), "from-env");
    ::unsetenv("ISC_PASSWORD");
    // With the variable removed, the value comes from the build setting, which must be non-empty
    // and differ from the environment's value.
    EXPECT_FALSE(RunnerSettings::DefaultPassword().empty());
    EXPECT_NE(RunnerSettings::DefaultPassword(), "from-env");
    if (saved) ::setenv("ISC_PASSWORD", savedValue.c_str(), 1);
}

}  // namespace
