// Self-test of tests/process_runner.h with /bin/cat and /bin/sh.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "app/app_test_helpers.h"
#include "process_runner.h"

using TovrinTest::ProcessResult;
using TovrinTest::runProcess;
using TovrinTest::TempDir;

// cat ends only when it sees end of input, so exit status 0 also shows that the runner closed the
// pipe after the last byte.
TEST(ProcessRunner, CatEchoesInputAndSeesEndOfInput) {
    const ProcessResult r = runProcess("/bin/cat", {}, "uci\nisready\nquit\n", "", 10000);
    EXPECT_TRUE(r.exitedWith(0)) << r.error;
    EXPECT_EQ(r.out, "uci\nisready\nquit\n");
    EXPECT_EQ(r.err, "");
}

TEST(ProcessRunner, EmptyInputClosesStandardInputAtOnce) {
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = runProcess("/bin/cat", {}, "", "", 10000);
    EXPECT_TRUE(r.exitedWith(0));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.out, "");
    // Well below the time limit, so a run that ended only by being killed could not pass.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// If the runner wrote all the input before reading, cat would block on its full output pipe and
// stop reading, and both sides would wait for each other.
TEST(ProcessRunner, LargeInputAndOutputDoNotDeadlock) {
    // Far more than a pipe buffer in both directions at once.
    std::string input;
    for (int i = 0; input.size() < 4 * 1024 * 1024; i++) input += "line " + std::to_string(i) + "\n";
    const ProcessResult r = runProcess("/bin/cat", {}, input, "", 30000);
    EXPECT_TRUE(r.exitedWith(0));
    EXPECT_EQ(r.out.size(), input.size());
    // Compared inside EXPECT_TRUE so that a failure does not print megabytes of text.
    EXPECT_TRUE(r.out == input);
}

TEST(ProcessRunner, SeparatesOutputAndErrorAndReportsExitStatus) {
    const ProcessResult r =
        runProcess("/bin/sh", {"-c", "echo out; echo err 1>&2; echo \"$1|$2\"; exit 3", "sh", "a b", "*"}, "", "");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.termSignal, 0);
    EXPECT_EQ(r.out, "out\na b|*\n");  // arguments passed as they are, no shell splitting or globbing
    EXPECT_EQ(r.err, "err\n");
}

TEST(ProcessRunner, RunsInTheGivenWorkingDirectory) {
    TempDir dir;
    dir.write("here.txt", "content");
    const ProcessResult r = runProcess("/bin/sh", {"-c", "pwd; cat here.txt"}, "", dir.path().string());
    EXPECT_TRUE(r.exitedWith(0)) << r.error << r.err;
    // canonical resolves symbolic links in the temporary path, so that it can be compared with
    // what pwd prints.
    EXPECT_EQ(r.out, std::filesystem::canonical(dir.path()).string() + "\ncontent");
}

TEST(ProcessRunner, TimeoutKillsTheChildAndItsChildren) {
    const auto start = std::chrono::steady_clock::now();
    // sleep runs as a child of the shell and inherits its output pipe. Killing the shell alone
    // could leave that pipe open for 30 seconds, which the bound of 10 below would catch.
    const ProcessResult r = runProcess("/bin/sh", {"-c", "echo started; sleep 30; echo never"}, "", "", 300);
    EXPECT_TRUE(r.timedOut);
    EXPECT_EQ(r.termSignal, SIGKILL);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_FALSE(r.exitedWith(0));
    EXPECT_EQ(r.out, "started\n");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(ProcessRunner, ChildThatIgnoresItsInputDoesNotKillTheRunner) {
    // The child exits without reading: writing the rest raises EPIPE (and SIGPIPE, which the
    // runner blocks and discards).
    const std::string input(8 * 1024 * 1024, 'x');
    // Repeated within one process, so a SIGPIPE left over from one run would show up in the next.
    for (int i = 0; i < 3; i++) {
        const ProcessResult r = runProcess("/bin/sh", {"-c", "exit 5"}, input, "", 10000);
        EXPECT_EQ(r.exitCode, 5);
        EXPECT_FALSE(r.timedOut);
    }
    const ProcessResult r = runProcess("/bin/sh", {"-c", "head -c 10; exit 0"}, input, "", 10000);
    EXPECT_TRUE(r.exitedWith(0));
    EXPECT_EQ(r.out, std::string(10, 'x'));
}

TEST(ProcessRunner, ReportsSignalDeath) {
    // $$ is the shell's own process id, so the shell itself dies by the signal and has no exit
    // code to report.
    const ProcessResult r = runProcess("/bin/sh", {"-c", "kill -TERM $$"}, "", "");
    EXPECT_EQ(r.termSignal, SIGTERM);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_FALSE(r.timedOut);
}

TEST(ProcessRunner, MissingProgramOrDirectoryIsReported) {
    TempDir dir;
    const ProcessResult missing = runProcess(dir.file("no-such-program"), {}, "input\n", "");
    EXPECT_FALSE(missing.error.empty());
    // 127 is also what shells return for a command that is not found; the filled error string
    // tells the two cases apart.
    EXPECT_EQ(missing.exitCode, 127);
    EXPECT_FALSE(missing.exitedWith(0));

    const ProcessResult badDir = runProcess("/bin/cat", {}, "", dir.file("no-such-dir"));
    EXPECT_FALSE(badDir.error.empty());
    EXPECT_NE(badDir.error.find("chdir"), std::string::npos) << badDir.error;
}

TEST(ProcessRunner, FindsProgramInPathWhenNameHasNoSlash) {
    const ProcessResult r = runProcess("sh", {"-c", "echo ok"}, "", "");
    EXPECT_TRUE(r.exitedWith(0)) << r.error;
    EXPECT_EQ(r.out, "ok\n");
}

TEST(ProcessRunner, OutputWithoutFinalLineEndAndBinaryBytes) {
    // The explicit length 4 keeps the zero byte; without it the string would end after "a".
    const ProcessResult r = runProcess("/bin/cat", {}, std::string("a\0b\xff", 4), "");
    EXPECT_EQ(r.out, std::string("a\0b\xff", 4));
}
