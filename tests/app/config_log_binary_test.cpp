// Start-up, the configuration file and the log seen from outside: the real binary started in a
// scratch directory with a chosen "tovrin.ini", then its "logfile.txt" inspected.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/app_test_helpers.h"
#include "process_runner.h"
#include "test_support.h"

using TovrinTest::ProcessResult;
using TovrinTest::readWholeFile;
using TovrinTest::runProcess;
using TovrinTest::splitLines;
using TovrinTest::TempDir;
using TovrinTest::withoutStamp;

namespace {

// One complete run of the program: the constructor prepares the directory, starts the binary and
// collects its output and log, so a test only has to look at the fields. Each object owns its
// directory, which keeps two runs in one test apart.
struct BinaryRun {
    TempDir dir;
    ProcessResult result;
    std::string log;
    // Tells a missing log from an empty one, since log is "" in both cases.
    bool logExists = false;

    // iniText nullptr: no configuration file.
    BinaryRun(const char* iniText, const std::vector<std::string>& args = {}, const std::string& input = "",
              const std::string& oldLog = "") {
        // Both files must be in place before the program starts, because it reads its
        // configuration first. An empty text is not the same as nullptr: it creates a file without
        // keys, for which the default LogLevel is 0 and not 7.
        if (iniText != nullptr) dir.write("tovrin.ini", iniText);
        if (!oldLog.empty()) dir.write("logfile.txt", oldLog);
        result = runProcess(TovrinTest::binaryPath(), args, input, dir.path().string(), 20000);
        // Read after the process has ended, so the closing "INFO End." line is in the file.
        logExists = std::filesystem::exists(dir.file("logfile.txt"));
        log = readWholeFile(dir.file("logfile.txt"));
        // The program writes nothing to standard error (a sanitizer report would land there).
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.error, "");
    }
    // Keeps the order of the file, so tests can index the result to check which line came first.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& line : splitLines(log)) out.push_back(withoutStamp(line));
        return out;
    }
    // Compares the whole line after its stamp, including the channel word and trailing blanks such
    // as the one after "64 bits".
    bool has(const std::string& message) const {
        for (const auto& m : messages())
            if (m == message) return true;
        return false;
    }
    // Searching backwards from position 0 can match only at the start of the line. The added blank
    // ends the channel word, so "GUI" fits "GUI >> ..." but not a longer word that begins with it.
    bool hasChannel(const std::string& channel) const {
        for (const auto& m : messages())
            if (m.rfind(channel + " ", 0) == 0) return true;
        return false;
    }
};

// GTEST_SKIP returns from the function it stands in, so this has to be a macro used directly in
// the test body, before a BinaryRun is built. The do/while wrapper makes it a single statement.
#define SKIP_IF_NO_BINARY()                                                                        \
    do {                                                                                           \
        if (!std::filesystem::exists(TovrinTest::binaryPath()))                                   \
            GTEST_SKIP() << "binary not built: " << TovrinTest::binaryPath();                    \
    } while (0)

const std::string idLine = "Tovrin 3.2.0 by the Tovrin developers";

}  // namespace

TEST(ConfigLogBinary, WithoutIniFileWarnsAndLogsBanner) {
    SKIP_IF_NO_BINARY();
    // The session ends because its input is empty. The old log is there so that the check for
    // "stale line" can show it was truncated.
    BinaryRun run(nullptr, {}, "", "stale line of an older run\n");
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0);
    // at(0) throws on an empty output, which the test framework reports as a failure, where
    // operator[] would read out of bounds.
    EXPECT_EQ(splitLines(run.result.out).at(0), idLine);
    ASSERT_TRUE(run.logExists);
    const std::regex stamped(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3} [A-Z]+ .*$)");
    for (const auto& line : splitLines(run.log)) EXPECT_TRUE(std::regex_match(line, stamped)) << line;
    const auto m = run.messages();
    // Stops the test here when lines are missing, since m[0] to m[4] are read below.
    ASSERT_GE(m.size(), 5u) << run.log;
    EXPECT_EQ(m[0], "WARNING Config file tovrin.ini not found, using default parameters");
    EXPECT_EQ(m[1], "INFO Tovrin 3.2.0 64 bits ");
    // The day is padded with a blank below ten, as in "Dec  9 2023", hence the blank in the class
    // before the digit.
    EXPECT_TRUE(std::regex_match(m[2], std::regex(R"(^INFO Compiled on [A-Z][a-z]{2} [ 1-3]\d \d{4} at \d\d:\d\d:\d\d$)")))
        << m[2];
    EXPECT_TRUE(std::regex_match(m[3], std::regex(R"(^INFO Compiled by \S+ \d+\.\d+\.\d+.*$)"))) << m[3];
    EXPECT_EQ(m[4], "INFO using YBWC");
    EXPECT_EQ(m.back(), "INFO End.");
    EXPECT_EQ(run.log.find("stale line"), std::string::npos);  // truncated
    EXPECT_FALSE(run.hasChannel("GUI"));                        // default LogLevel 7
    EXPECT_FALSE(run.hasChannel("DEBUG"));
}

TEST(ConfigLogBinary, LogLevelZeroLeavesAnEmptyTruncatedFile) {
    SKIP_IF_NO_BINARY();
    // The old content shows that the file is truncated even when no channel may write to it.
    BinaryRun run("LogLevel=0\n", {}, "quit\n", "old content\n");
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(splitLines(run.result.out).at(0), idLine);
    EXPECT_TRUE(run.logExists);
    EXPECT_EQ(run.log, "");
}

TEST(ConfigLogBinary, IniWithoutLogLevelTurnsLoggingOff) {
    SKIP_IF_NO_BINARY();
    // The file exists but names no LogLevel, which gives level 0; without a file the level would
    // be 7, as the first test shows.
    BinaryRun run("; only a comment\n", {}, "quit\n");
    EXPECT_TRUE(run.logExists);
    EXPECT_EQ(run.log, "");
}

TEST(ConfigLogBinary, LogLevel16KeepsOnlyGuiTraffic) {
    SKIP_IF_NO_BINARY();
    BinaryRun run("LogLevel=16\n", {}, "quit\n");
    ASSERT_FALSE(run.result.timedOut);
    // The full list is compared, so a single INFO line would fail the test. ">>" marks what the
    // program sends and "<<" what it receives.
    EXPECT_EQ(run.messages(), (std::vector<std::string>{"GUI >> " + idLine, "GUI << quit"})) << run.log;
}

TEST(ConfigLogBinary, LogLevel31KeepsEveryChannel) {
    SKIP_IF_NO_BINARY();
    BinaryRun run("LogLevel=31\n", {}, "quit\n");
    EXPECT_TRUE(run.has("INFO Tovrin 3.2.0 64 bits ")) << run.log;
    EXPECT_TRUE(run.has("GUI >> " + idLine)) << run.log;
    EXPECT_TRUE(run.has("GUI << quit")) << run.log;
    EXPECT_TRUE(run.has("INFO End.")) << run.log;
}

TEST(ConfigLogBinary, MalformedValueIsLoggedAsError) {
    SKIP_IF_NO_BINARY();
    // Both bad values get through to the log although LogLevel stands between them in the file.
    // The text after "64" is part of the value, as a ';' opens a comment only at the start of a
    // line.
    BinaryRun run("Hash=64 ; comment\nLogLevel=7\nMaxThreads=99999999999\n", {}, "quit\n");
    const auto m = run.messages();
    ASSERT_GE(m.size(), 2u) << run.log;
    // Reported while the configuration is read, before the banner.
    EXPECT_EQ(m[0], "ERROR wrong integer value in parameter Hash : 64 ; comment");
    EXPECT_EQ(m[1], "ERROR wrong integer value in parameter MaxThreads : 99999999999");
    EXPECT_TRUE(run.has("INFO Tovrin 3.2.0 64 bits "));
}

TEST(ConfigLogBinary, SmpModeSelection) {
    SKIP_IF_NO_BINARY();
    // The mode is compared with its case: "lazy" is known, while "Lazy" falls back to YBWC.
    BinaryRun lazy("SMPMode=lazy\nLogLevel=7\n", {}, "quit\n");
    EXPECT_TRUE(lazy.has("INFO using Lazy SMP")) << lazy.log;
    BinaryRun capital("SMPMode=Lazy\nLogLevel=7\n", {}, "quit\n");
    EXPECT_TRUE(capital.has("INFO using YBWC")) << capital.log;
    EXPECT_FALSE(capital.has("INFO using Lazy SMP"));
}

TEST(ConfigLogBinary, VersionWritesIdLineAndStillLogsBanner) {
    SKIP_IF_NO_BINARY();
    // Input is supplied although it should stay unread; an answer to it would show up in the exact
    // comparison of the output.
    BinaryRun run("LogLevel=7\n", {"--version"}, "this input must not be read\n");
    ASSERT_FALSE(run.result.timedOut);
    EXPECT_EQ(run.result.exitCode, 0);
    EXPECT_EQ(run.result.out, idLine + "\n\n");
    // The version request still goes through normal start-up and shutdown, so the banner and the
    // closing line are both logged.
    EXPECT_TRUE(run.has("INFO Tovrin 3.2.0 64 bits ")) << run.log;
    EXPECT_TRUE(run.has("INFO End.")) << run.log;
}
