// The program's start-up, run end to end: options, banner, usage text,
// log files, console colours.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <regex>
#include <string>
#include <vector>

#include "runner/CommandLine.h"
#include "support/BackgroundRun.h"
#include "support/HeldFiles.h"
#include "support/Ports.h"
#include "support/ProgramRun.h"
#include "support/Shell.h"
#include "support/TempDir.h"
#include "support/TestDatabase.h"

namespace {

using Lines = std::vector<std::string>;

// Runs the program end to end in throwaway directories and checks what its start-up prints, writes
// and refuses. The StartUp fixture builds each test's directory, and its run helper starts the
// program there, on a pipe or on a terminal. Expected output is assembled from kBanner, kUsage and
// kPasswordApart with join, and then compared with the console lines, standard error, exit status
// and log-file lines. Tests with real embedded databases check that a log never overwrites a
// database, that a closed pipe or a failing log write does not end a run, and that concurrent
// appends keep each other's lines. The last tests read /proc and call BlankSecrets directly to see
// that -P values are blanked in place.
const std::string kBanner = "Veskel veskrun - Firebird SQL script runner";

// The usage text exactly as the program prints it, line by line. It follows kBannerLines unless -E
// drops the banner, and it disappears entirely under -S.
const Lines kUsage = {
    "Run: veskrun.exe script_filename [options]",
    "",
    "-S = Silent mode",
    "-V<filename> = Verbose mode, log file will be overwritten",
    "-v<filename> = Verbose mode, log file will be appended if existed",
    "-E = Will show only error messages",
    "-N = If error happens, will continue script execution",
    "-D<connectstring> = Provide connection string for database",
    "-U<username> = User name for connection",
    "-P<password> = Password for connection",
    "-C<charset> = Charset for connection, defaults to UTF8",
    "-l<libname> = Forced client library (otherwise is autodetected)",
    "-L<level> = Connection dialect level (1, 2 or 3)",
};

// Concatenates the parts in the order given, so join({kBannerLines, kUsage}) yields the banner, an
// empty line, then the usage lines.
Lines join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The banner is always followed by one empty line before whatever comes next.
const Lines kBannerLines = {kBanner, ""};

// The only line printed when a password is written as a separate argument after -P. The tests
// expect it to replace every other message, even an earlier option error.
const std::string kPasswordApart = "Option -P takes its value in the same argument: -P<password>";

// Every test runs in a fresh directory holding one script, "exists.sql", a
// directory "sub" and symbolic links to each and to nothing.
class StartUp : public ::testing::Test {
protected:
    // Symbolic link targets are relative, so they resolve inside the temporary directory.
    // "deadlink" points at a file that is never created.
    StartUp() {
        dir.WriteFile("exists.sql", "SELECT 1 FROM RDB$DATABASE;\n");
        std::filesystem::create_directory(dir.Path() / "sub");
        std::filesystem::create_symlink("exists.sql", dir.Path() / "filelink");
        std::filesystem::create_symlink("sub", dir.Path() / "dirlink");
        std::filesystem::create_symlink("nowhere.sql", dir.Path() / "deadlink");
    }
    // Every run uses the fixture's directory as its working directory, so relative names like
    // "exists.sql" resolve there. Setting terminal to true runs the program on a terminal instead
    // of a pipe.
    ProgramResult run(const std::vector<std::string>& args, bool terminal = false) {
        ProgramRunOptions options;
        options.workDir = dir.Path();
        options.terminal = terminal;
        return RunVeskrun(args, options);
    }
    // Reads the whole file as raw bytes, so line terminators and escape sequences stay visible to
    // the checks.
    std::string log(const std::string& name) const { return ReadFileBytes(dir.Path() / name); }
    bool exists(const std::string& name) const { return std::filesystem::exists(dir.Path() / name); }

    TempDir dir;
};

// One table row: the arguments, the exact console lines expected after ConsoleMessages and the
// exit status.
struct ConsoleCase {
    const char* name;
    std::vector<std::string> args;
    Lines lines;
    int exitStatus;
};

TEST_F(StartUp, ArgumentsGiveTheirLinesAndExitStatus) {
    // A 100000-character name checks that neither the option parser nor the message text truncates
    // long arguments.
    const std::string longName(100000, 'a');
    const std::string nonUtf8 = "\xff\xfe\xc3(";
    const ConsoleCase cases[] = {
        {"no arguments", {}, join({kBannerLines, kUsage}), 0},
        {"silent", {"-S"}, {}, 0},
        {"errors only keeps the usage", {"-E"}, kUsage, 0},
        {"silent and errors only", {"-E", "-S"}, {}, 0},
        {"flags and empty values",
         {"-N", "-T", "-U", "-P", "-C", "-D", "-l", "-D::x", "-L1", "-L2", "-L3"},
         join({kBannerLines, kUsage}),
         0},
        {"-Sx", {"-Sx"}, {"Unknown parameter: -Sx"}, 1},
        {"lower-case s", {"-s"}, {"Unknown parameter: -s"}, 1},
        {"lone dash", {"-"}, {"Unknown parameter: -"}, 1},
        {"double dash", {"--"}, {"Unknown parameter: --"}, 1},
        {"-Nx after a script", {"exists.sql", "-Nx"}, {"Unknown parameter: -Nx"}, 1},
        {"arguments after an error are not read", {"-X", "-L9", "-Va.log"}, {"Unknown parameter: -X"}, 1},
        {"-L alone", {"-L"}, {"Database dialect must be 1, 2 or 3 only"}, 1},
        {"-L03", {"-L03"}, {"Database dialect must be 1, 2 or 3 only"}, 1},
        {"-L4", {"-L4"}, {"Database dialect must be 1, 2 or 3 only"}, 1},
        {"missing script", {"missing.sql"}, join({kBannerLines, {"Script file [missing.sql] does not exist"}}), 1},
        {"silent keeps the missing-script line",
         {"-S", "missing.sql"},
         {"Script file [missing.sql] does not exist"},
         1},
        {"directory as script", {"-E", "."}, {"Script file [.] does not exist"}, 1},
        {"link to a directory", {"-E", "dirlink"}, {"Script file [dirlink] does not exist"}, 1},
        {"dangling link", {"-S", "deadlink"}, {"Script file [deadlink] does not exist"}, 1},
        {"later script name wins",
         {"exists.sql", "missing.sql"},
         join({kBannerLines, {"Script file [missing.sql] does not exist"}}),
         1},
        {"empty last argument clears the name", {"-E", "exists.sql", ""}, kUsage, 0},
        {"non-UTF-8 option", {"-" + nonUtf8}, {"Unknown parameter: -" + nonUtf8}, 1},
        {"non-UTF-8 script name", {"-S", nonUtf8}, {"Script file [" + nonUtf8 + "] does not exist"}, 1},
        {"very long script name", {"-S", longName}, {"Script file [" + longName + "] does not exist"}, 1},
        {"very long option", {"-" + longName}, {"Unknown parameter: -" + longName}, 1},
        // A password written apart from -P is refused before anything else,
        // without a word of it; a bare -P last or before an option is the empty password.
        {"-P and its value apart", {"-P", "secret", "exists.sql"}, {kPasswordApart}, 1},
        {"-P apart after the script", {"exists.sql", "-P", "secret"}, {kPasswordApart}, 1},
        {"-P apart after errors and a log file", {"-X", "-Va.log", "-P", "secret"}, {kPasswordApart}, 1},
        {"-P apart from an empty argument", {"-P", "", "-E"}, {kPasswordApart}, 1},
        {"bare -P last", {"-E", "-P"}, kUsage, 0},
        {"bare -P before an option", {"-P", "-E"}, kUsage, 0},
        {"bare -P twice", {"-P", "-P", "-E"}, kUsage, 0},
    };
    // SCOPED_TRACE labels any failure with the case name, because all cases share one test.
    for (const ConsoleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult result = run(c.args);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        EXPECT_EQ(ConsoleMessages(result.output), c.lines);
        // On a pipe the output must hold no ESC byte, so colour is used only on a terminal.
        EXPECT_EQ(result.output.find('\x1b'), std::string::npos) << "colour sequence on a pipe";
        EXPECT_EQ(result.errorOutput, "");
    }
    // "-Va.log" appears only after "-X", so the log option is never read and a.log must not exist
    // after all cases.
    EXPECT_FALSE(exists("a.log"));
}

TEST_F(StartUp, OverwrittenLogFileTakesEveryLine) {
    dir.WriteFile("a.log", "old content that must go\r");
    // With -V the lines go to the log instead of the console, so the console stays empty even for
    // the error.
    const ProgramResult result = run({"-Va.log", "missing.sql"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.output, "");
    const std::string bytes = log("a.log");
    // The log must hold no line-feed byte, neither from the old content, which is overwritten, nor
    // from the new lines.
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    EXPECT_EQ(LogFileMessages(bytes), join({kBannerLines, {"Script file [missing.sql] does not exist"}}));
}

TEST_F(StartUp, AppendedLogFileKeepsItsOldContent) {
    dir.WriteFile("a.log", "old\r");
    ProgramResult result = run({"-va.log", "-S"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(log("a.log"), "old\r");  // -S writes nothing

    result = run({"-va.log", "-E"});
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output, "");
    const std::string bytes = log("a.log");
    // The first 4 bytes are the untouched "old\r", and the usage lines written by this run follow
    // them.
    ASSERT_TRUE(bytes.starts_with("old\r"));
    EXPECT_EQ(LogFileMessages(bytes.substr(4)), kUsage);

    result = run({"-vnew.log", "-X"});  // created when missing
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(LogFileMessages(log("new.log")), Lines{"Unknown parameter: -X"});
}

TEST_F(StartUp, OptionErrorsGoWhereTheLinesGoAtThatMoment) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Lines console;
        // These members describe what a.log must contain. When noLog is true the file must not
        // exist at all.
        Lines logLines;  // a.log's lines; absent file when empty and noLog
        bool noLog;
        // Every case but the last expects failure. The last overrides this default with 0.
        int exitStatus = 1;
    };
    const Case cases[] = {
        {"second log file option",
         {"-Va.log", "-vb.log", "-X"},
         {},
         {"Log file parameter specified second time"},
         false},
        {"second -V", {"-va.log", "-Va.log"}, {}, {"Log file parameter specified second time"}, false},
        {"unknown option after the log file", {"-Va.log", "-X"}, {}, {"Unknown parameter: -X"}, false},
        {"dialect error after the log file",
         {"-Va.log", "-L0"},
         {},
         {"Database dialect must be 1, 2 or 3 only"},
         false},
        {"unknown option before the log file", {"-X", "-Va.log"}, {"Unknown parameter: -X"}, {}, true},
        {"second log file option without a name",
         {"-Va.log", "-V"},
         {},
         {"Log file parameter specified second time"},
         false},
        {"usage after the log file", {"-E", "-va.log", "-L2"}, {}, Lines(kUsage), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a.log before each case lets exists() report only what that case created.
        std::filesystem::remove(dir.Path() / "a.log");
        const ProgramResult result = run(c.args);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        EXPECT_EQ(ConsoleMessages(result.output), c.console);
        // The log file exists exactly when the log option was read before the first error, e.g.
        // "-X" then "-Va.log" stops before the log option.
        EXPECT_EQ(exists("a.log"), !c.noLog);
        if (!c.noLog) {
            EXPECT_EQ(LogFileMessages(log("a.log")), c.logLines);
        }
        // A second log option is refused, so b.log is never created, and neither is a file named
        // by a later option.
        EXPECT_FALSE(exists("b.log"));
    }
}

// A log file that is the script or a local database file would empty or
// overwrite it: refused before anything is written. Plain bytes stand in for
// the database, which is never opened.
TEST_F(StartUp, LogFileThatIsTheScriptOrTheDatabaseIsRefused) {
    // The original script bytes, restored and compared in every case to prove that the refused run
    // did not write to the script.
    const std::string script = log("exists.sql");
    const std::string database = "database bytes";
    dir.WriteFile("v.fdb", database);
    std::filesystem::create_hard_link(dir.Path() / "exists.sql", dir.Path() / "hardlink.sql");
    const std::string absolute = (dir.Path() / "v.fdb").string();
    const std::string port = std::to_string(FreePort());  // nothing listens: the database is never reached
    const std::string refused = "Log file must not be the script or the database file";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Lines console;
        // Empty by default, which also matches a log that was never created.
        Lines logLines = {};  // a.log's lines, when it is written
    };
    const Case cases[] = {
        {"-V names the script", {"exists.sql", "-Dv.fdb", "-Vexists.sql"}, {refused}},
        {"-v names the script", {"-vexists.sql", "exists.sql"}, {refused}},
        {"the script named after the log option", {"-Vexists.sql", "-Dv.fdb", "exists.sql"}, {refused}},
        {"the script through a symbolic link", {"filelink", "-Vexists.sql"}, {refused}},
        {"the log through a symbolic link", {"exists.sql", "-vfilelink"}, {refused}},
        {"a hard link to the script", {"exists.sql", "-Vhardlink.sql"}, {refused}},
        {"another path to the script", {"exists.sql", "-Vsub/../exists.sql"}, {refused}},
        {"the script named after a later option error", {"-Vexists.sql", "-X", "exists.sql"}, {refused}},
        {"-V names the embedded database", {"exists.sql", "-Dv.fdb", "-Vv.fdb"}, {refused}},
        {"-v names the embedded database", {"-vv.fdb", "exists.sql", "-Dv.fdb"}, {refused}},
        {"the last -D counts", {"exists.sql", "-Dother.fdb", "-Vv.fdb", "-Dv.fdb"}, {refused}},
        {"a database on the local server by its path", {"exists.sql", "-D" + absolute, "-Vv.fdb"}, {refused}},
        {"a database after localhost:", {"exists.sql", "-Dlocalhost:" + absolute, "-Vv.fdb"}, {refused}},
        {"a database after 127.0.0.1 and a port",
         {"exists.sql", "-D127.0.0.1/" + port + ":" + absolute, "-Vv.fdb"},
         {refused}},
        {"a database after inet://localhost", {"exists.sql", "-Dinet://localhost/" + absolute, "-Vv.fdb"}, {refused}},
        {"a database after inet4:// with a port",
         {"exists.sql", "-Dinet4://127.0.0.1:" + port + "/" + absolute, "-Vv.fdb"},
         {refused}},
        // The earlier errors keep their order.
        {"an option error before the log option", {"-X", "-Vexists.sql", "exists.sql"}, {"Unknown parameter: -X"}},
        {"a second log option",
         {"-Va.log", "-Vexists.sql", "exists.sql"},
         {},
         {"Log file parameter specified second time"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir.Path() / "a.log");
        dir.WriteFile("exists.sql", script);  // the same file: the hard link stays
        dir.WriteFile("v.fdb", database);
        const ProgramResult result = run(c.args);
        EXPECT_EQ(result.exitStatus, 1);
        EXPECT_EQ(ConsoleMessages(result.output), c.console);
        EXPECT_EQ(log("exists.sql"), script);
        EXPECT_EQ(log("v.fdb"), database);
        // A missing a.log counts as no lines, so cases that never reach a log option compare
        // against the empty default.
        EXPECT_EQ(exists("a.log") ? LogFileMessages(log("a.log")) : Lines{}, c.logLines);
    }
}

// A log file that is a real database, however -D spells the host, or when -D
// names the database in a way no file here answers to (an alias, a server's
// relative path) or not at all: refused before a byte of it changes, by -V
// and -v alike. The refusal comes before any connection.
TEST(StartUpLogFile, DatabaseIsNeverTheLog) {
    TestDatabase db(DbKind::Embedded, MadeBy::Isql);
    const std::string path = db.Path();
    const auto link = db.Dir().Path() / "link.fdb";
    std::filesystem::create_symlink(path, link);
    const auto script = db.Dir().WriteFile("s.sql", "SELECT 1 FROM RDB$DATABASE;\n");
    char host[256] = {};
    // Passing sizeof host - 1 keeps the zero-initialised last byte, so the name stays terminated
    // even if gethostname truncates it.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    // Snapshot of the database bytes, taken before any run, to detect a single byte written to it.
    const std::string before = ReadFileBytes(path);
    const struct {
        const char* name;
        std::string database;  // the -D argument, if any
        std::string log;       // the file given to -V / -v
    } cases[] = {
        {"127.1", "-D127.1:" + path, path},
        {"0.0.0.0", "-D0.0.0.0:" + path, path},
        {"the machine's name", "-D" + std::string(host) + ":" + path, path},
        {"an IPv4-mapped IPv6 address", "-D[::ffff:127.0.0.1]:" + path, path},
        {"the address as one number", "-D2130706433:" + path, path},
        {"localhost with a port", "-Dlocalhost/3050:" + path, path},
        {"inet:// and another host", "-Dinet://db.example.org:3051/" + path, path},
        {"a symbolic link to the database as the log", "-D" + path, link.string()},
        {"the database through a symbolic link", "-D" + link.string(), path},
        {"a relative path on the embedded engine", "-Dtest.fdb", path},
        {"an alias on the server", "-D127.0.0.1:veskrun_test_alias", path},
        {"a path relative to the server's directory", "-Dlocalhost:" + path.substr(1), path},
        {"no -D at all", "", path},
        {"a log named relatively", "-D127.0.0.1:veskrun_test_alias", "test.fdb"},
    };
    for (const auto& c : cases) {
        // Each case runs once with -V, which overwrites, and once with -v, which appends; both
        // must be refused before opening the file.
        for (const char* mode : {"-V", "-v"}) {
            SCOPED_TRACE(std::string(c.name) + ", " + mode);
            // The -D argument, when present, comes last, after the log option. The refusal must
            // therefore wait for all arguments before deciding.
            std::vector<std::string> args = {script.string(), mode + c.log, "-E"};
            if (!c.database.empty()) args.push_back(c.database);
            ProgramRunOptions options;
            options.workDir = db.Dir().Path();
            const ProgramResult result = RunVeskrun(args, options);
            EXPECT_EQ(result.exitStatus, 1);
            EXPECT_EQ(ConsoleMessages(result.output), Lines{"Log file must not be the script or the database file"});
            // Restoring the bytes after a failure keeps one bad case from spoiling the cases after
            // it.
            if (ReadFileBytes(path) != before) {
                ADD_FAILURE() << "the database was written to";
                db.Dir().WriteFile("test.fdb", before);
            }
        }
    }
    // After all runs the database still opens and answers a query with one row.
    EXPECT_EQ(db.Values("SELECT COUNT(*) FROM RDB$DATABASE"), "1\n");
}

TEST_F(StartUp, LogFileThatCannotBeOpenedIsReportedOnTheConsole) {
    struct Case {
        std::vector<std::string> args;
        std::string linePrefix;
    };
    const Case cases[] = {
        {{"-V"}, "EFCreateError: Unable to create file \"\": "},
        {{"-v"}, "EFCreateError: Unable to create file \"\": "},
        {{"-Vno/such/dir.log"}, "EFCreateError: Unable to create file \"no/such/dir.log\": "},
        {{"-vsub", "exists.sql"}, "EFCreateError: Unable to create file \"sub\": "},
        {{"-Vsub"}, "EFCreateError: Unable to create file \"sub\": "},
        {{"-vdirlink"}, "EFCreateError: Unable to create file \"dirlink\": "},
        // An existing file that cannot be written (a running program): opened, not created.
        {{"-v/proc/self/exe", "-X"}, "EFOpenError: Unable to open file \"/proc/self/exe\": "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        const ProgramResult result = run(c.args);
        EXPECT_EQ(result.exitStatus, 1);
        const Lines lines = ConsoleMessages(result.output);
        // Exactly one console line: the open failure, and nothing after it.
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(lines[0].starts_with(c.linePrefix)) << lines[0];
        // The line must continue past the prefix, i.e. it must carry the system's error text after
        // "…\": ".
        EXPECT_GT(lines[0].size(), c.linePrefix.size()) << "the system's text is missing";
    }
}

TEST_F(StartUp, TerminalGetsColourSequencesOnlyWhenTheColourChanges) {
    // All lines in the normal colour: no sequence at all.
    ProgramResult result = run({}, true);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.output.find('\x1b'), std::string::npos);
    EXPECT_EQ(ConsoleMessages(result.output), join({kBannerLines, kUsage}));

    // An error line: the stamp plain, the message bright red, then back to normal.
    result = run({"missing.sql"}, true);
    EXPECT_EQ(result.exitStatus, 1);
    const std::string errorLine = "\x1b[0;1;31mScript file [missing.sql] does not exist\n\x1b[0m";
    // The 22 extra bytes are the 21-character stamp (as utcStamp formats it, e.g. "[01.02.2024
    // 03:04:05]") plus one separator. The size check keeps substr in range.
    ASSERT_GE(result.output.size(), errorLine.size() + 22);
    const std::string tail = result.output.substr(result.output.size() - errorLine.size() - 22);
    EXPECT_TRUE(HasStamp(tail)) << tail;
    EXPECT_EQ(tail.substr(22), errorLine);
    // The first ESC byte must be where the error line starts, so the banner and stamps before it
    // carry no colour sequence.
    EXPECT_EQ(result.output.find('\x1b'), result.output.size() - errorLine.size()) << "sequence before the error line";

    // With a log file open the terminal stays silent and the file holds plain text.
    result = run({"-Va.log", "missing.sql"}, true);
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.output, "");
    // The terminal flag does not bring colour into the log file: it holds no ESC byte.
    EXPECT_EQ(log("a.log").find('\x1b'), std::string::npos);
    EXPECT_EQ(LogFileMessages(log("a.log")).back(), "Script file [missing.sql] does not exist");
}

TEST_F(StartUp, LinkToAScriptFileIsFollowed) {
    // -E hides the banner and usage, and the missing database ends the run after the script is
    // found through the link.
    const ProgramResult result = run({"-E", "-Dnowhere.fdb", "filelink"});
    EXPECT_EQ(result.exitStatus, 1);  // no such database
    // The Script line shows the name as given, "filelink", not the name of the link's target.
    EXPECT_NE(result.output.find("] Script: filelink\n"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("does not exist"), std::string::npos) << result.output;
}

// Formats a time as a stamp in UTC. Adding a zone's offset before calling it yields that zone's
// local stamp.
std::string utcStamp(std::time_t when) {
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[32];
    // strftime returns the number of characters written, which is 21 for this format, so the
    // string is built to exactly that length.
    return std::string(text, std::strftime(text, sizeof text, "[%d.%m.%Y %H:%M:%S]", &utc));
}

TEST_F(StartUp, StampIsTheLocalTimeOfTheProcess) {
    const struct {
        const char* tz;
        long minutesAheadOfUtc;
    } zones[] = {{"UTC0", 0}, {"VES-5", 5 * 60}, {"VES+11", -11 * 60}, {"VES-13:30", 13 * 60 + 30}};
    for (const auto& zone : zones) {
        SCOPED_TRACE(zone.tz);
        ProgramRunOptions options;
        options.workDir = dir.Path();
        options.env["TZ"] = zone.tz;
        // The stamp may be taken in any second between before and after, so both ends are
        // recorded.
        const std::time_t before = std::time(nullptr);
        const ProgramResult result = RunVeskrun({"-X"}, options);
        const std::time_t after = std::time(nullptr);
        ASSERT_TRUE(HasStamp(result.output)) << result.output;
        const std::string stamp = result.output.substr(0, 21);
        bool matches = false;
        // Tries every second in the window. E.g. with VES-5 and a UTC time of 12:00:00, the
        // expected stamp reads 17:00:00.
        for (std::time_t t = before; t <= after; ++t)
            matches = matches || stamp == utcStamp(t + zone.minutesAheadOfUtc * 60);
        EXPECT_TRUE(matches) << stamp;
    }
}

// Under a UTF-8 locale the dotless i upper-cases to I, so UPDATE_BLOB takes
// the field "ıX" for a second "IX"; the C locale has no such mapping. With no
// locale variable at all, text is UTF-8.
TEST(StartUpLocale, NoLocaleVariableMeansUtf8) {
    TestDatabase db(DbKind::Embedded, MadeBy::Isql);
    const auto script =
        db.Dir().WriteFile("blob.sql", "UPDATE_BLOB T (ID, ıX, IX) VALUES (1, 'a', 'b') MATCHING (ID);\n");
    const std::string duplicate = "Duplicate field in UPDATE_BLOB: IX\n";
    using Env = std::map<std::string, std::optional<std::string>>;
    const struct {
        const char* name;
        Env env;
        bool utf8;
    } cases[] = {
        {"none set", {}, true},
        {"LANG empty", {{"LANG", ""}}, true},
        {"LANG UTF-8", {{"LANG", "C.UTF-8"}}, true},
        {"LANG C", {{"LANG", "C"}}, false},
        {"LC_CTYPE C before LANG", {{"LC_CTYPE", "C"}, {"LANG", "C.UTF-8"}}, false},
        {"LC_ALL C first", {{"LC_ALL", "C"}, {"LC_CTYPE", "C.UTF-8"}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRunOptions options;
        options.workDir = db.Dir().Path();
        // All three locale variables start as nullopt in every case; the next line then copies
        // over them the entries the case sets.
        options.env = {{"LC_ALL", std::nullopt}, {"LC_CTYPE", std::nullopt}, {"LANG", std::nullopt}};
        for (const auto& [name, value] : c.env) options.env[name] = value;
        const ProgramResult result = RunVeskrun({script.string(), "-Dtest.fdb", "-S"}, options);  // embedded
        EXPECT_EQ(result.exitStatus, 1);  // "ıX" is no name either way
        // The duplicate-field message must appear exactly when the case expects UTF-8 handling.
        EXPECT_EQ(result.output.find(duplicate) != std::string::npos, c.utf8) << result.output;
    }
}

TEST_F(StartUp, PasswordNeverAppears) {
    ProgramRunOptions options;
    options.workDir = dir.Path();
    // A password from the environment as well as from -P must stay out of all output.
    options.env["ISC_PASSWORD"] = "env-secret-4711";
    const std::vector<std::vector<std::string>> runs = {
        {"-Va.log", "exists.sql"},
        {"-Va.log", "-Parg-secret-0815", "exists.sql"},
        {"-Parg-secret-0815", "exists.sql"},
        {"-Parg-secret-0815", "-X"},
        {"-P", "arg-secret-0815", "exists.sql"},
        {"-Va.log", "exists.sql", "-P", "arg-secret-0815"},
        {"exists.sql"},
    };
    for (const auto& args : runs) {
        std::filesystem::remove(dir.Path() / "a.log");
        const ProgramResult result = RunVeskrun(args, options);
        // Console, standard error and the log file, if one was written, are joined, and both
        // secrets are searched in all of them.
        const std::string all = result.output + result.errorOutput + (exists("a.log") ? log("a.log") : "");
        EXPECT_EQ(all.find("env-secret-4711"), std::string::npos);
        EXPECT_EQ(all.find("arg-secret-0815"), std::string::npos);
        // Each run must print something, so the absence of the secrets is not just the absence of
        // any output.
        EXPECT_FALSE(all.empty());
    }
}

}  // namespace

TEST(StartUpOutput, ClosedConsolePipeDoesNotEndTheRun) {
    TestDatabase db(DbKind::Embedded, MadeBy::Isql);
    std::string script = "CREATE TABLE T (ID INTEGER);\nCOMMIT WORK;\n";
    // 200 single-row inserts give enough output that the reader is gone long before the run ends.
    for (int i = 1; i <= 200; ++i) script += "INSERT INTO T VALUES (" + std::to_string(i) + ");\n";
    const auto path = db.Dir().WriteFile("many.sql", script);
    // The reader goes away after the first bytes; the run must still finish and commit.
    int status = -1;
    // head -c 1 exits after one byte and closes the pipe. PIPESTATUS[0] then returns the program's
    // exit status rather than head's, which is why the command runs under bash.
    const std::string pipeline = "cd " + ShellQuote(db.Dir().Path().string()) + " && " + ShellQuote(VESKRUN_BINARY) +
                                 " " + ShellQuote(path.string()) +
                                 " -Dtest.fdb -T | head -c 1 >/dev/null; exit ${PIPESTATUS[0]}";
    RunShell("bash -c " + ShellQuote(pipeline), &status);
    EXPECT_EQ(status, 0);
    // A count of 200 shows that every insert was committed after the pipe closed.
    EXPECT_NE(db.Values("select count(*) from T").find("200"), std::string::npos);
}

// A log file that cannot take the lines: the first failed write, a short one
// included, puts one line on standard error, and the run goes on as before.
TEST(StartUpOutput, FailedLogWriteIsReportedOnceOnStandardError) {
    TestDatabase db(DbKind::Embedded, MadeBy::Isql);
    db.Isql("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY);\n");
    std::string many;
    for (int i = 1; i <= 100; ++i) many += "INSERT INTO T VALUES (" + std::to_string(i) + ");\n";
    db.Dir().WriteFile("many.sql", many);
    db.Dir().WriteFile("failing.sql", "INSERT INTO T VALUES (1);\nINSERT INTO NOPE VALUES (2);\n");
    // The log of the short-write case, read again after the loop.
    const auto log = db.Dir().Path() / "run.log";
    const std::string veskrun = ShellQuote(VESKRUN_BINARY);
    const std::string lost = " cannot be written, lines from here on may be lost: ";
    // A 2000-character script name makes the missing-script line longer than the 1024-byte file
    // limit.
    const std::string longName(2000, 'x');
    struct Case {
        const char* name;
        std::string command;  // run by bash in the database's directory
        int exitStatus;
        std::string errorLine;
        const char* rows;  // in T afterwards
    };
    // /dev/full accepts the open but fails every write with ENOSPC, whether the log is overwritten
    // or appended.
    const Case cases[] = {
        {"a full device", veskrun + " many.sql -Dtest.fdb -T -V/dev/full", 0,
         "Log file [/dev/full]" + lost + "No space left on device", "100\n"},
        {"a failing statement appended to a full device", veskrun + " failing.sql -Dtest.fdb -v/dev/full", 1,
         "Log file [/dev/full]" + lost + "No space left on device", "0\n"},
        // A file size limit of 1024 bytes cuts the long line short, and write()
        // says so instead of the signal ending the run. (The database engine
        // cannot run under such a limit.)
        {"a short write", "ulimit -f 1; exec " + veskrun + " " + longName + " -V" + log.string(), 1,
         "Log file [" + log.string() + "]" + lost + "File too large", "0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties T before each case so the row count reflects that case alone.
        db.Isql("DELETE FROM T;\nCOMMIT;\n");
        ProgramRunOptions options;
        options.workDir = db.Dir().Path();
        const ProgramResult result = RunProgram("/bin/bash", {"-c", c.command}, options);
        EXPECT_EQ(result.exitStatus, c.exitStatus);
        // Standard output stays empty: the failed log does not send the lines to the console
        // instead.
        EXPECT_EQ(result.output, "");
        // Exactly one line on standard error, although the run produces many log lines, so the
        // failure is reported once.
        EXPECT_EQ(ConsoleMessages(result.errorOutput), std::vector<std::string>{c.errorLine});
        EXPECT_EQ(db.Values("select count(*) from T"), c.rows);
    }
    // The short write kept every byte up to the limit.
    const std::string bytes = ReadFileBytes(log);
    // Under bash, ulimit -f counts 1024-byte blocks, so a limit of 1 leaves the file exactly 1024
    // bytes long.
    EXPECT_EQ(bytes.size(), 1024u);
    EXPECT_NE(bytes.find("] Script file [xxx"), std::string::npos) << bytes;
}

namespace {

// Takes the messages by value and returns them with every duration replaced, so runs can be
// compared regardless of how long they took.
std::vector<std::string> withoutDuration(std::vector<std::string> messages) {
    // Matches "execution time" and everything up to the next ')', which is rewritten as "execution
    // time X)".
    static const std::regex duration("execution time [^)]*\\)");
    for (std::string& m : messages) m = std::regex_replace(m, duration, "execution time X)");
    return messages;
}

// Two runs append to one log file at the same time: -v appends with O_APPEND,
// so neither overwrites the other's lines. One run is held after its first
// line while the other runs whole.
TEST(StartUpOutput, AppendingRunsKeepEachOthersLines) {
    TestDatabase heldDb(DbKind::Embedded, MadeBy::Isql);
    TestDatabase otherDb(DbKind::Embedded, MadeBy::Isql);
    TempDir logDir;
    // Existing content "old\r" that both appending runs must keep at the front.
    const auto log = logDir.WriteFile("shared.log", "old\r");
    HeldScript held(heldDb.Dir().Path() / "held.sql");
    const auto other = otherDb.Dir().WriteFile("other.sql", "SELECT 'other' AS R FROM RDB$DATABASE;\n");

    ProgramRunOptions heldOptions;
    heldOptions.workDir = heldDb.Dir().Path();
    // The held run starts in the background and stops on its script until Release. The lambda
    // calls held.Abandon().
    BackgroundRun heldRun({held.Path().string(), "-Dtest.fdb", "-v" + log.string(), "-E", "-T"}, heldOptions,
                          [&] { held.Abandon(); });
    // The other run starts only after the held run has reached its script, so their log lines are
    // interleaved.
    ASSERT_TRUE(held.WaitForReader());
    ProgramRunOptions options;
    options.workDir = otherDb.Dir().Path();
    const ProgramResult otherResult =
        RunVeskrun({other.string(), "-Dtest.fdb", "-v" + log.string(), "-E", "-T"}, options);
    // Supplies the held script's text, letting the background run finish after the other run has
    // completed.
    held.Release("SELECT 'held' AS R FROM RDB$DATABASE;\n");
    const ProgramResult heldResult = heldRun.Result();
    EXPECT_EQ(otherResult.exitStatus, 0);
    EXPECT_EQ(heldResult.exitStatus, 0);

    const std::string bytes = ReadFileBytes(log);
    ASSERT_TRUE(bytes.starts_with("old\r")) << bytes;
    const std::string summary = "Script execution completed (total statements: 1, execution time X), committing...";
    // The expected order is the held run's Script line, then the other run's lines in full, then
    // the held run's remaining lines. Neither run's lines overwrite the other's.
    EXPECT_EQ(withoutDuration(LogFileMessages(bytes.substr(4))),
              (std::vector<std::string>{"Script: " + held.Path().string(), "Script: " + other.string(), ">> R=other",
                                        ">> SELECT 'other' AS R FROM RDB$DATABASE;", "Done statement 0, line 1",
                                        summary, "Done.", ">> R=held", ">> SELECT 'held' AS R FROM RDB$DATABASE;",
                                        "Done statement 0, line 1", summary, "Done."}));
}

// The argument lists of the processes whose arguments hold `text`.
std::vector<std::string> commandLinesHolding(const std::string& text) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Only directories in /proc whose names are all digits belong to processes. Other entries
        // are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // cmdline holds the arguments separated by NUL bytes, so a match is kept as the whole
        // NUL-separated list.
        const std::string arguments = ReadFileBytes(entry.path() / "cmdline");
        if (arguments.find(text) != std::string::npos) found.push_back(arguments);
    }
    return found;
}

// Other users of the machine can read a process's arguments: the -P values are
// blanked in place once read, as isql does, while the run goes on.
TEST(StartUpOutput, PasswordIsBlankedInTheArgumentList) {
    TestDatabase db(DbKind::Embedded, MadeBy::Isql);
    HeldScript held(db.Dir().Path() / "held.sql");
    const std::vector<std::string> args = {held.Path().string(), "-Pfirst-secret", "-Dtest.fdb", "-Parg-secret-0815",
                                           "-E"};
    ProgramRunOptions options;
    options.workDir = db.Dir().Path();
    BackgroundRun run(args, options, [&] { held.Abandon(); });
    ASSERT_TRUE(held.WaitForReader());
    // The argument list is read while the run is still held on its script, i.e. after start-up has
    // finished but before the process ends.
    const std::vector<std::string> seen = commandLinesHolding(held.Path().string());
    held.Release("SELECT 1 FROM RDB$DATABASE;\n");
    const ProgramResult result = run.Result();
    EXPECT_EQ(result.exitStatus, 0) << result.output;

    // Builds the expected list: the binary, then each argument, each followed by NUL. Every "-P…"
    // argument keeps "-P" and the rest becomes spaces of the same length, e.g. "-Pfirst-secret"
    // becomes "-P" plus 12 spaces.
    std::string expected = std::string(VESKRUN_BINARY) + '\0';
    for (const std::string& arg : args) {
        expected += arg.starts_with("-P") ? "-P" + std::string(arg.size() - 2, ' ') : arg;
        expected += '\0';
    }
    // Only the held run has the held script's path among its arguments, so exactly one process
    // must match.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], expected);
    EXPECT_EQ(seen[0].find("secret"), std::string::npos);
}

// What is blanked, byte for byte: every -P value, and the argument after a
// bare -P when it is no option (a password written apart, refused then, yet
// readable until the process ends). Nothing else changes.
TEST(StartUpOutput, SecretsAreBlankedInPlace) {
    using Args = std::vector<std::string>;
    const struct {
        Args args;
        Args seen;
    } cases[] = {
        {{"veskrun", "s.sql", "-Psecret", "-Dx"}, {"veskrun", "s.sql", "-P      ", "-Dx"}},
        {{"veskrun", "-P", "secret", "s.sql"}, {"veskrun", "-P", "      ", "s.sql"}},
        {{"veskrun", "s.sql", "-P", "secret"}, {"veskrun", "s.sql", "-P", "      "}},
        {{"veskrun", "-P", "-Dx", "s.sql"}, {"veskrun", "-P", "-Dx", "s.sql"}},
        {{"veskrun", "-P", "-Pab", "cd"}, {"veskrun", "-P", "-P  ", "cd"}},
        {{"veskrun", "-Pab", "cd"}, {"veskrun", "-P  ", "cd"}},
        {{"veskrun", "s.sql", "-P"}, {"veskrun", "s.sql", "-P"}},
        {{"veskrun", "-P", ""}, {"veskrun", "-P", ""}},
    };
    for (const auto& c : cases) {
        Args args = c.args;
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        // argv points into the strings in args, so blanking in place shows up in args. E.g. "-P",
        // "-Pab", "cd" gives "-P", "-P  ", "cd": "-Pab" is an option, so the argument after the
        // bare -P is left as it is.
        BlankSecrets(static_cast<int>(argv.size()), argv.data());
        EXPECT_EQ(args, c.seen);
    }
}

}  // namespace
