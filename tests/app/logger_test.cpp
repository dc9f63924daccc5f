// The log. Most tests use their own ChessLogger; the LogLine tests borrow the global
// one through GlobalLogCapture, which restores it afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/app_test_helpers.h"
#include "app/config.h"
#include "app/logger.h"

using namespace Tovrin;
using TovrinTest::readWholeFile;
using TovrinTest::splitLines;
using TovrinTest::TempDir;
using TovrinTest::withoutStamp;

namespace {

// Groups 1 to 7 hold the date and time fields, group 8 the channel name and group 9 the text, and
// the tests below read them by number. The text group may be empty, but the blank before it is
// required. The channel group accepts capital letters only, so a channel name with a digit or a
// small letter would not match.
const std::regex stampedLine(R"(^(\d{4})/(\d{2})/(\d{2}) (\d{2}):(\d{2}):(\d{2})\.(\d{3}) ([A-Z]+) (.*)$)");

// A logger of its own writing into a temporary directory, opened, with the given level applied
// the way start-up does it (GUI channel added first).
struct TestLog {
    // Declared before the logger on purpose: members are destroyed in reverse order, so the logger
    // goes first and the directory it writes into outlives it.
    TempDir dir;
    ChessLogger log;
    // Index that addChannel returns, 4 after the four built-in channels. The thread and traffic
    // tests write through it.
    int gui = -1;
    std::string name() const { return dir.file("log.txt"); }
    // The level comes last because it can only clear channels that exist already. With GUI added
    // after applyLogLevel(7), it would be appended enabled and its lines would pass. The default
    // 31 is binary 11111, one set bit for each of the five channels.
    explicit TestLog(int level = 31) {
        gui = log.addChannel("GUI");
        log.setFileName(name());
        log.openLogFile();
        log.applyLogLevel(level);
    }
    // Reads the file back while the logger still has it open, so a line must have reached the file
    // by the time writeLogLine returns.
    std::vector<std::string> messages() const {
        std::vector<std::string> result;
        for (const auto& line : splitLines(readWholeFile(name()))) result.push_back(withoutStamp(line));
        return result;
    }
    // The channel number goes into the text, so the lines that survive a level show by themselves
    // which channels were let through.
    void writeOnEveryChannel() {
        for (int c = 0; c < log.channelCount(); c++) log.writeLogLine(c, "line " + std::to_string(c));
    }
};

// Read during this translation unit's dynamic initialisation: the global logger (another
// translation unit, init_priority 101) must already be constructed.
const int channelsSeenAtStaticInit = logger.channelCount();
// Stored here instead of being asked for in the test body: when a test runs, static initialisation
// is over and the answer would say nothing about its order.
const bool logOnAtStaticInit = logger.isOn();

}  // namespace

TEST(Logger, GlobalLoggerIsReadyForOtherStaticInitialisers) {
    EXPECT_EQ(channelsSeenAtStaticInit, 4);
    EXPECT_FALSE(logOnAtStaticInit);
}

TEST(Logger, StaticChannelsAreBuiltEnabledAndLogOff) {
    ChessLogger log;
    ASSERT_EQ(log.channelCount(), 4);
    for (int c = 0; c < 4; c++) EXPECT_TRUE(log.isChannelEnabled(c));
    EXPECT_FALSE(log.isOn());
    // These constants serve both as channel indexes and as bit positions in the log level:
    // LogError is 2, so its bit has the value 4.
    EXPECT_EQ(LogInfo, 0);
    EXPECT_EQ(LogWarning, 1);
    EXPECT_EQ(LogError, 2);
    EXPECT_EQ(LogDebug, 3);
}

TEST(Logger, GlobalLoggerHasTheFourChannelsFirst) {
    // Start-up may have appended "GUI" in another test of this process; the first four are fixed.
    ASSERT_GE(logger.channelCount(), 4);
    // 15 is 1+2+4+8, the bits of the four fixed channels. Bit 4 stays clear, which also silences a
    // GUI channel that another test may have appended.
    TovrinTest::GlobalLogCapture capture(15);
    LogLine(LogInfo) << "i";
    LogLine(LogWarning) << "w";
    LogLine(LogError) << "e";
    LogLine(LogDebug) << "d";
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"INFO i", "WARNING w", "ERROR e", "DEBUG d"}));
}

TEST(Logger, AddChannelAppendsEnabledChannel) {
    ChessLogger log;
    EXPECT_EQ(log.addChannel("GUI"), 4);
    EXPECT_EQ(log.addChannel("EXTRA"), 5);
    EXPECT_EQ(log.channelCount(), 6);
    EXPECT_TRUE(log.isChannelEnabled(4));
    EXPECT_TRUE(log.isChannelEnabled(5));
    // 6 is one past the last channel and -1 lies before the first; both must answer false instead
    // of reading outside the list.
    EXPECT_FALSE(log.isChannelEnabled(6));
    EXPECT_FALSE(log.isChannelEnabled(-1));
}

TEST(Logger, LineFormatHasStampChannelAndText) {
    TestLog t;
    const auto before = std::time(nullptr);
    t.log.writeLogLine(LogInfo, "using YBWC");
    const auto after = std::time(nullptr);
    const auto lines = splitLines(readWholeFile(t.name()));
    ASSERT_EQ(lines.size(), 1u);
    // The match results point into lines[0] and hold no copy of it, so that string must stay alive
    // and unchanged while m is in use.
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[0], m, stampedLine)) << lines[0];
    EXPECT_EQ(m[8].str(), "INFO");
    EXPECT_EQ(m[9].str(), "using YBWC");
    // The stamp is local time, within the seconds around the call.
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so a stamp of 2024/03 becomes 124 and 2.
    tm.tm_year = std::stoi(m[1].str()) - 1900;
    tm.tm_mon = std::stoi(m[2].str()) - 1;
    tm.tm_mday = std::stoi(m[3].str());
    tm.tm_hour = std::stoi(m[4].str());
    tm.tm_min = std::stoi(m[5].str());
    tm.tm_sec = std::stoi(m[6].str());
    // -1 lets mktime work out whether summer time applies. A 0 would claim standard time and move
    // the result by an hour in summer.
    tm.tm_isdst = -1;
    const auto stamp = std::mktime(&tm);
    // One second of slack on each side, because the stamp is compared in whole seconds and the two
    // clock readings need not turn over at the same instant.
    EXPECT_GE(stamp, before - 1);
    EXPECT_LE(stamp, after + 1);
    // The whole file is exactly the line and one line feed.
    EXPECT_EQ(readWholeFile(t.name()), lines[0] + "\n");
}

TEST(Logger, GuiTrafficLinesKeepTheirPrefixes) {
    TestLog t;
    t.log.writeLogLine(t.gui, "<< uci");
    t.log.writeLogLine(t.gui, ">> id name Tovrin 3.2.0");
    EXPECT_EQ(t.messages(), (std::vector<std::string>{"GUI << uci", "GUI >> id name Tovrin 3.2.0"}));
}

TEST(Logger, EmptyTextStillGivesOneLine) {
    TestLog t;
    t.log.writeLogLine(LogWarning, "");
    const auto lines = splitLines(readWholeFile(t.name()));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(std::regex_match(lines[0], stampedLine));
    // The separator after the channel name stays even without text, hence the trailing blank.
    EXPECT_EQ(withoutStamp(lines[0]), "WARNING ");
}

// 7 is 1+2+4, so bits 0 to 2 are set; bits 3 (DEBUG) and 4 (GUI) are clear and lose their lines.
TEST(Logger, LogLevel7KeepsInfoWarningError) {
    TestLog t(7);
    EXPECT_TRUE(t.log.isOn());
    t.writeOnEveryChannel();
    EXPECT_EQ(t.messages(), (std::vector<std::string>{"INFO line 0", "WARNING line 1", "ERROR line 2"}));
}

TEST(Logger, LogLevel31KeepsEveryChannel) {
    TestLog t(31);
    t.writeOnEveryChannel();
    EXPECT_EQ(t.messages(), (std::vector<std::string>{"INFO line 0", "WARNING line 1", "ERROR line 2",
                                                      "DEBUG line 3", "GUI line 4"}));
}

TEST(Logger, LogLevel16KeepsOnlyGuiTraffic) {
    // 16 is bit 4 alone. It means GUI only because the fixture added that channel right after the
    // four built-in ones.
    TestLog t(16);
    t.writeOnEveryChannel();
    EXPECT_EQ(t.messages(), (std::vector<std::string>{"GUI line 4"}));
}

TEST(Logger, LogLevel0TurnsTheLogOffButTheFileIsTruncated) {
    TempDir dir;
    const std::string name = dir.write("log.txt", "old content\nfrom the previous run\n");
    ChessLogger log;
    log.setFileName(name);
    log.openLogFile();
    // Opening the file switches the log on by itself, with no call to setOn.
    EXPECT_TRUE(log.isOn());
    // The file was emptied by openLogFile already, so turning the log off afterwards does not
    // bring the old content back.
    log.applyLogLevel(0);
    EXPECT_FALSE(log.isOn());
    log.writeLogLine(LogError, "dropped");
    EXPECT_TRUE(std::filesystem::exists(name));
    EXPECT_EQ(readWholeFile(name), "");
}

TEST(Logger, OpenTruncatesAnExistingFile) {
    TempDir dir;
    const std::string name = dir.write("log.txt", "previous line\n");
    ChessLogger log;
    log.setFileName(name);
    log.openLogFile();
    log.writeLogLine(LogInfo, "new");
    EXPECT_EQ(TovrinTest::splitLines(readWholeFile(name)).size(), 1u);
    EXPECT_EQ(withoutStamp(splitLines(readWholeFile(name))[0]), "INFO new");
}

// The level acts as a filter over the present state: a channel below 5 stays enabled only if it
// was enabled before and its bit is set. Channels from 5 upwards keep their state whatever the
// level.
TEST(Logger, LevelBitsOnlyDisableAndIgnoreHigherBits) {
    ChessLogger log;
    log.addChannel("GUI");
    log.addChannel("SIXTH");
    log.setChannelEnabled(LogInfo, false);
    log.applyLogLevel(31);  // a set bit keeps the channel's state: INFO stays disabled
    EXPECT_FALSE(log.isChannelEnabled(LogInfo));
    for (int c = 1; c < 6; c++) EXPECT_TRUE(log.isChannelEnabled(c)) << c;

    ChessLogger high;
    high.addChannel("GUI");
    high.addChannel("SIXTH");
    high.applyLogLevel(32);  // not 0, so the log is on; bits 0..4 are clear
    EXPECT_TRUE(high.isOn());
    for (int c = 0; c < 5; c++) EXPECT_FALSE(high.isChannelEnabled(c)) << c;
    EXPECT_TRUE(high.isChannelEnabled(5));  // channel 5 has no bit

    ChessLogger all;
    all.applyLogLevel(-1);  // every bit set
    EXPECT_TRUE(all.isOn());
    for (int c = 0; c < 4; c++) EXPECT_TRUE(all.isChannelEnabled(c));

    ChessLogger fewChannels;  // no GUI channel yet: bit 4 refers to nothing
    fewChannels.applyLogLevel(7);
    EXPECT_EQ(fewChannels.channelCount(), 4);
    EXPECT_FALSE(fewChannels.isChannelEnabled(LogDebug));
}

TEST(Logger, NothingIsWrittenWhileClosedOrOff) {
    TempDir dir;
    ChessLogger log;
    log.setFileName(dir.file("log.txt"));
    log.writeLogLine(LogInfo, "before open");  // off, no file
    log.setOn(true);
    log.writeLogLine(LogInfo, "on but not open");  // no file: dropped silently
    EXPECT_FALSE(std::filesystem::exists(dir.file("log.txt")));
    log.openLogFile();
    log.writeLogLine(LogInfo, "kept");
    log.writeLogLine(99, "unknown channel");
    log.writeLogLine(-1, "negative channel");
    // Closing also switches the log off. The setOn(true) below restores only the switch, not the
    // file, so the last line is still dropped.
    log.closeLogFile();
    EXPECT_FALSE(log.isOn());
    log.writeLogLine(LogInfo, "after close");
    log.setOn(true);
    log.writeLogLine(LogInfo, "on after close");
    const auto lines = splitLines(readWholeFile(dir.file("log.txt")));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(withoutStamp(lines[0]), "INFO kept");
}

TEST(Logger, FileThatCannotBeCreatedLeavesTheLogOffAndSilent) {
    TempDir dir;
    ChessLogger log;
    // Missing parent folders are not created, which makes the open fail.
    log.setFileName(dir.file("no/such/folder/log.txt"));
    log.openLogFile();
    EXPECT_FALSE(log.isOn());
    log.applyLogLevel(7);  // start-up step 4 turns it on regardless
    EXPECT_TRUE(log.isOn());
    log.writeLogLine(LogInfo, "dropped");  // must not crash or throw
    log.closeLogFile();
    EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
}

TEST(Logger, ReopeningStartsTheFileAgain) {
    TestLog t;
    t.log.writeLogLine(LogInfo, "first");
    // Opening again under the same name truncates the file, so "first" is lost although this same
    // logger wrote it.
    t.log.openLogFile();
    t.log.writeLogLine(LogInfo, "second");
    EXPECT_EQ(t.messages(), (std::vector<std::string>{"INFO second"}));
}

TEST(Logger, TwoThreadsWriteCompleteLines) {
    TestLog t;
    constexpr int perThread = 2000;
    const std::string payloadA(120, 'a');
    const std::string payloadB(120, 'b');
    // Start gate: each writer counts itself in and spins until both have arrived. Without it the
    // first thread could finish before the second starts, and the writes would hardly overlap.
    std::atomic<int> ready{0};
    auto writer = [&](int channel, const std::string& payload) {
        ready++;
        while (ready.load() < 2) {
        }
        for (int i = 0; i < perThread; i++) t.log.writeLogLine(channel, payload + " " + std::to_string(i));
    };
    // std::thread copies its arguments, so std::cref passes the payloads by reference. They are
    // locals of this test and outlive both threads, which are joined before it ends.
    std::thread a(writer, LogInfo, std::cref(payloadA));
    std::thread b(writer, t.gui, std::cref(payloadB));
    a.join();
    b.join();

    const auto lines = splitLines(readWholeFile(t.name()));
    ASSERT_EQ(lines.size(), static_cast<size_t>(2 * perThread));
    // Next number expected from each writer. The two may mix freely, as in A0 B0 B1 A1, but within
    // one writer the numbers must rise without gap or repeat.
    int nextA = 0, nextB = 0;
    for (const auto& line : lines) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, stampedLine)) << line.substr(0, 80);
        const std::string text = m[9].str();
        if (m[8].str() == "INFO") {
            ASSERT_EQ(text, payloadA + " " + std::to_string(nextA));  // each writer's order is kept
            nextA++;
        } else {
            ASSERT_EQ(m[8].str(), "GUI");
            ASSERT_EQ(text, payloadB + " " + std::to_string(nextB));
            nextB++;
        }
    }
    EXPECT_EQ(nextA, perThread);
    EXPECT_EQ(nextB, perThread);
}

TEST(Logger, LogLineWritesExactlyOneLineWithStreamFormatting) {
    TovrinTest::GlobalLogCapture capture(7);
    {
        // A named object, so its single line is written when the block closes, before the "second"
        // line below.
        LogLine line(LogInfo);
        // Default stream formatting applies: six significant digits turn 1234567.0 into
        // 1.23457e+06, and the last number is 2^64-1, the largest 64-bit unsigned value.
        line << "hash " << 128 << " MB, " << -5 << ' ' << 1.5 << " " << 1234567.0 << " " << 18446744073709551615ull;
    }
    LogLine(LogWarning) << "second";
    EXPECT_EQ(capture.messages(),
              (std::vector<std::string>{"INFO hash 128 MB, -5 1.5 1.23457e+06 18446744073709551615", "WARNING second"}));
}

TEST(Logger, LogLineWithoutInsertionWritesOneEmptyLine) {
    TovrinTest::GlobalLogCapture capture(7);
    { LogLine line(LogError); }
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"ERROR "}));
}

TEST(Logger, LogLineOnDisabledChannelOrOffLogWritesNothing) {
    {
        // Each capture has its own block, so the first gives the global logger back before the
        // second takes it with another level.
        TovrinTest::GlobalLogCapture capture(7);
        LogLine(LogDebug) << "debug is off at level 7";
        LogLine(42) << "no such channel";
        EXPECT_EQ(capture.text(), "");
    }
    {
        TovrinTest::GlobalLogCapture capture(0);
        LogLine(LogError) << "log is off";
        EXPECT_EQ(capture.text(), "");
    }
}

TEST(Logger, LogLinesFromManyThreadsNeverInterleave) {
    TovrinTest::GlobalLogCapture capture(31);
    constexpr int threads = 4, perThread = 500;
    std::vector<std::thread> pool;
    for (int id = 0; id < threads; id++)
        pool.emplace_back([id] {
            // Five insertions gather in one temporary, which hands over the finished line at the
            // end of the statement; that keeps the threads' pieces apart.
            for (int i = 0; i < perThread; i++) LogLine(LogDebug) << "thread " << id << " line " << i << " end";
        });
    for (auto& th : pool) th.join();
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(threads * perThread));
    // A single digit is enough for the thread number, as ids run from 0 to 3; more than ten
    // threads would need \d+ here.
    const std::regex expected(R"(^\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2}\.\d{3} DEBUG thread \d line \d+ end$)");
    for (const auto& line : lines) ASSERT_TRUE(std::regex_match(line, expected)) << line;
}
