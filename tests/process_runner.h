// Runs a program as a child process for the tests (POSIX: fork, exec, pipe, poll; no shell), in
// two ways over one spawning core:
//
//   ProcessResult r = runProcess(binaryPath(), {"-perft", "3"}, "", tempDir, 20000);
//
// runProcess is a one-shot run: the given input text is written to the child's standard input
// while its standard output and standard error are read, all through one poll loop, so neither
// side can block the other whatever the sizes; after the last byte standard input is closed, so
// the child sees end of input (an empty input closes it at once). On timeout the child's whole
// process group is killed (SIGKILL) and `timedOut` is set. Output is collected until both output
// pipes reach end of file, so a grandchild that keeps them open after the child exits holds the
// runner until the timeout.
//
//   EngineSession engine(workDir);
//   engine.send("uci");
//   ASSERT_TRUE(engine.waitFor("uciok"));
//
// EngineSession is a conversation with the real program, for tests that must read an answer
// before they send the next command (a GUI playing a game does exactly that). Its standard error
// goes to /dev/null: nobody reads it while the test waits for standard output, and a full pipe
// would stall the engine. The destructor closes the engine's input, gives it a moment to end and
// kills its process group otherwise.
//
// Both run the child in its own process group, so a kill reaches grandchildren too, and neither
// lets a SIGPIPE raised by writing to a child that has stopped reading end the test program.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "test_support.h"

namespace TovrinTest {

struct ProcessResult {
    int exitCode = -1;     // the exit status when the child exited normally, else -1
    int termSignal = 0;    // the signal that ended the child, else 0
    bool timedOut = false; // the child was killed because the timeout ran out
    std::string out;       // everything the child wrote to standard output
    std::string err;       // everything the child wrote to standard error
    std::string error;     // the runner's own failure (pipe, fork, chdir or exec failed), else empty

    bool exitedWith(int code) const { return !timedOut && termSignal == 0 && error.empty() && exitCode == code; }
};

namespace ProcessRunnerDetail {

using Clock = std::chrono::steady_clock;

inline void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

inline bool makePipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC) == 0; }

inline long long millisecondsUntil(Clock::time_point deadline) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
}

// Writing to a child that has stopped reading raises SIGPIPE, whose default action would end the
// whole test program. While a guard lives, SIGPIPE is blocked in this thread, so such a write
// fails with EPIPE instead; at the end a SIGPIPE our writes left pending is discarded and the
// signal mask restored. One that was pending before the guard is not ours and stays.
class SigpipeGuard {
public:
    SigpipeGuard() {
        sigemptyset(&pipeSet);
        sigaddset(&pipeSet, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSet, &originalMask);
        sigset_t pending;
        sigpending(&pending);
        pendingBefore = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeGuard() {
        if (!pendingBefore) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                const timespec zero{0, 0};
                while (::sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
                }
            }
        }
        ::pthread_sigmask(SIG_SETMASK, &originalMask, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t pipeSet, originalMask;
    bool pendingBefore = false;
};

// Child side after fork: only async-signal-safe calls until exec. A failure is reported to the
// parent through reportFd as {stage, errno}.
[[noreturn]] inline void execChild(const char* program, char* const* argv, const char* workDir, int inFd,
                                   int outFd, int errFd, int reportFd) {
    ::setpgid(0, 0);  // own process group, so a timeout kills grandchildren too
    ::signal(SIGPIPE, SIG_DFL);  // the test program may ignore it; the child must not inherit that
    int stage = 0;
    if (::dup2(inFd, STDIN_FILENO) < 0 || ::dup2(outFd, STDOUT_FILENO) < 0 || ::dup2(errFd, STDERR_FILENO) < 0) {
        stage = 1;
    } else if (workDir[0] != '\0' && ::chdir(workDir) != 0) {
        stage = 2;
    } else {
        if (std::strchr(program, '/') != nullptr)
            ::execv(program, argv);
        else
            ::execvp(program, argv);
        stage = 3;
    }
    const int report[2] = {stage, errno};
    ssize_t ignored = ::write(reportFd, report, sizeof report);
    (void)ignored;
    ::_exit(127);
}

// A started child and the parent's ends of its pipes.
struct Child {
    pid_t pid = -1;     // -1 when fork failed
    int inFd = -1;      // its standard input
    int outFd = -1;     // its standard output
    int errFd = -1;     // its standard error; -1 when that goes to /dev/null
    std::string error;  // pipe, fork, dup2, chdir or exec failed, else empty
};

enum class ErrorOutput { Capture, Discard };

// Starts `program` (a path, or a name looked up in PATH when it holds no '/') with `args` (not
// including the program itself) in `workDir` (empty: the current directory). Returns once the
// child has exec'd or failed to: an exec failure is in `error` and the child then exits with 127.
inline Child spawn(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                   ErrorOutput errorOutput) {
    Child child;

    // Everything the child needs is prepared before fork (no allocation in the child).
    std::vector<std::string> argStore;
    argStore.reserve(args.size() + 1);
    argStore.push_back(program);
    argStore.insert(argStore.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);

    int inPipe[2] = {-1, -1}, outPipe[2] = {-1, -1}, errPipe[2] = {-1, -1}, reportPipe[2] = {-1, -1};
    auto closeAll = [&] {
        for (int* p : {inPipe, outPipe, errPipe, reportPipe}) {
            closeFd(p[0]);
            closeFd(p[1]);
        }
    };
    const bool piped = makePipe(inPipe) && makePipe(outPipe) && makePipe(reportPipe) &&
                       (errorOutput == ErrorOutput::Capture
                            ? makePipe(errPipe)
                            : (errPipe[1] = ::open("/dev/null", O_WRONLY | O_CLOEXEC)) >= 0);
    if (!piped) {
        child.error = std::string("pipe or /dev/null failed: ") + std::strerror(errno);
        closeAll();
        return child;
    }

    child.pid = ::fork();
    if (child.pid < 0) {
        child.error = std::string("fork failed: ") + std::strerror(errno);
        closeAll();
        return child;
    }
    if (child.pid == 0) execChild(argv[0], argv.data(), workDir.c_str(), inPipe[0], outPipe[1], errPipe[1], reportPipe[1]);

    // Parent.
    ::setpgid(child.pid, child.pid);  // also done by the child; whichever runs first wins, both are harmless
    closeFd(inPipe[0]);
    closeFd(outPipe[1]);
    closeFd(errPipe[1]);
    closeFd(reportPipe[1]);
    std::swap(child.inFd, inPipe[1]);
    std::swap(child.outFd, outPipe[0]);
    std::swap(child.errFd, errPipe[0]);

    // Did exec fail? The report pipe closes on a successful exec (O_CLOEXEC) with nothing in it.
    int report[2] = {0, 0};
    ssize_t n;
    do n = ::read(reportPipe[0], report, sizeof report);
    while (n < 0 && errno == EINTR);
    closeFd(reportPipe[0]);
    if (n == static_cast<ssize_t>(sizeof report)) {
        static const char* const stages[] = {"?", "dup2", "chdir", "exec"};
        child.error =
            std::string(stages[report[0] & 3]) + " failed for '" + program + "': " + std::strerror(report[1]);
        if (report[0] == 2) child.error += " (directory '" + workDir + "')";
    }
    return child;
}

enum class Reaped { Yes, TimedOut, Failed };

// Waits for the child to end, up to the deadline: it may have closed its output and still run.
inline Reaped reapBy(pid_t pid, Clock::time_point deadline, int& status) {
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return Reaped::Yes;
        if (r < 0 && errno != EINTR) return Reaped::Failed;
        if (Clock::now() >= deadline) return Reaped::TimedOut;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Kills the child's process group, grandchildren included, and reaps the child.
inline bool killAndReap(pid_t pid, int& status) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    pid_t r;
    do r = ::waitpid(pid, &status, 0);
    while (r < 0 && errno == EINTR);
    return r == pid;
}

}  // namespace ProcessRunnerDetail

// Runs `program` (a path, or a name looked up in PATH when it holds no '/') with `args` (not
// including the program itself) in `workDir` (empty: the current directory).
inline ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input, const std::string& workDir, int timeoutMs = 20000) {
    using namespace ProcessRunnerDetail;
    ProcessResult result;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);

    Child child = spawn(program, args, workDir, ErrorOutput::Capture);
    result.error = child.error;
    if (child.pid < 0) return result;
    const SigpipeGuard guard;
    int &inFd = child.inFd, &outFd = child.outFd, &errFd = child.errFd;
    ::fcntl(inFd, F_SETFL, ::fcntl(inFd, F_GETFL) | O_NONBLOCK);  // the poll loop must never block on a write

    size_t written = 0;
    if (input.empty()) closeFd(inFd);
    char buffer[65536];
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int count = 0;
        int inIndex = -1, outIndex = -1, errIndex = -1;
        if (inFd >= 0) {
            inIndex = count;
            fds[count++] = {inFd, POLLOUT, 0};
        }
        if (outFd >= 0) {
            outIndex = count;
            fds[count++] = {outFd, POLLIN, 0};
        }
        if (errFd >= 0) {
            errIndex = count;
            fds[count++] = {errFd, POLLIN, 0};
        }
        const long long left = millisecondsUntil(deadline);
        if (left <= 0) {
            result.timedOut = true;
            break;
        }
        const int ready = ::poll(fds, static_cast<nfds_t>(count), static_cast<int>(left > 1000 ? 1000 : left));
        if (ready < 0) {
            if (errno == EINTR) continue;
            result.error = std::string("poll failed: ") + std::strerror(errno);
            break;
        }
        if (inIndex >= 0 && fds[inIndex].revents != 0) {
            if (fds[inIndex].revents & (POLLERR | POLLHUP | POLLNVAL)) {
                closeFd(inFd);  // the child closed its input: the rest is not wanted
            } else {
                const ssize_t n = ::write(inFd, input.data() + written, input.size() - written);
                if (n > 0) {
                    written += static_cast<size_t>(n);
                    if (written == input.size()) closeFd(inFd);
                } else if (n < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
                    closeFd(inFd);  // EPIPE: the child stopped reading
                }
            }
        }
        for (auto [index, fd, text] : {std::tuple{outIndex, &outFd, &result.out}, std::tuple{errIndex, &errFd, &result.err}}) {
            if (index < 0 || fds[index].revents == 0) continue;
            const ssize_t n = ::read(*fd, buffer, sizeof buffer);
            if (n > 0)
                text->append(buffer, static_cast<size_t>(n));
            else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                closeFd(*fd);  // end of file (or a read error)
        }
    }
    closeFd(inFd);

    int status = 0;
    bool reaped = false;
    if (!result.timedOut) {
        const Reaped r = reapBy(child.pid, deadline, status);
        reaped = r == Reaped::Yes;
        result.timedOut = r == Reaped::TimedOut;
    }
    if (!reaped && result.timedOut) {
        reaped = killAndReap(child.pid, status);
        // Keep what the child had written before it was killed.
        for (auto [fd, text] : {std::pair{&outFd, &result.out}, std::pair{&errFd, &result.err}}) {
            if (*fd < 0) continue;
            ::fcntl(*fd, F_SETFL, ::fcntl(*fd, F_GETFL) | O_NONBLOCK);
            ssize_t n;
            while ((n = ::read(*fd, buffer, sizeof buffer)) > 0) text->append(buffer, static_cast<size_t>(n));
        }
    }
    closeFd(outFd);
    closeFd(errFd);

    if (reaped) {
        if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) result.termSignal = WTERMSIG(status);
    } else if (result.error.empty()) {
        result.error = "waitpid failed";
    }
    return result;
}

// The interactive conversation described at the top of this file.
class EngineSession {
public:
    explicit EngineSession(const std::string& workDir, const std::vector<std::string>& args = {})
        : child(ProcessRunnerDetail::spawn(binaryPath(), args, workDir, ProcessRunnerDetail::ErrorOutput::Discard)) {}

    ~EngineSession() {
        using namespace ProcessRunnerDetail;
        closeInput();
        if (child.pid > 0) {
            int status;
            if (reapBy(child.pid, Clock::now() + std::chrono::seconds(5), status) == Reaped::TimedOut)
                killAndReap(child.pid, status);
        }
        ProcessRunnerDetail::closeFd(child.outFd);
    }

    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    // False when the program could not be started (fork or exec failed).
    bool started() const { return child.pid > 0 && child.inFd >= 0 && child.error.empty(); }

    // Every line the program has written so far, in order.
    const std::vector<std::string>& transcript() const { return lines; }

    void send(const std::string& line) {
        if (child.inFd < 0) return;
        const std::string text = line + "\n";
        const ProcessRunnerDetail::SigpipeGuard guard;
        size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(child.inFd, text.data() + written, text.size() - written);
            if (n > 0) {
                written += static_cast<size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                closeInput();  // EPIPE: the engine has gone
                break;
            }
        }
    }

    // Reads until a line starting with prefix arrives; returns its index in the transcript, or
    // -1 on timeout or end of output.
    int waitFor(const std::string& prefix, int timeoutMs = 10000) {
        const auto deadline = ProcessRunnerDetail::Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            for (; scanned < lines.size(); ++scanned)
                if (lines[scanned].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(scanned++);
            const long long left = ProcessRunnerDetail::millisecondsUntil(deadline);
            if (left <= 0 || !readMore(static_cast<int>(left))) return -1;
        }
    }

    // Collects whatever arrives within the given time.
    void drain(int ms) {
        const auto deadline = ProcessRunnerDetail::Clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const long long left = ProcessRunnerDetail::millisecondsUntil(deadline);
            if (left <= 0 || !readMore(static_cast<int>(left))) return;
        }
    }

    // Lines from index `from` on that start with prefix.
    int countFrom(size_t from, const std::string& prefix) const {
        int n = 0;
        for (size_t i = from; i < lines.size(); ++i) n += lines[i].compare(0, prefix.size(), prefix) == 0;
        return n;
    }

    void closeInput() { ProcessRunnerDetail::closeFd(child.inFd); }

private:
    // Waits up to ms for output; false at end of output or on error.
    bool readMore(int ms) {
        if (child.outFd < 0) return false;
        pollfd fd{child.outFd, POLLIN, 0};
        const int ready = ::poll(&fd, 1, ms);
        if (ready < 0) return errno == EINTR;
        if (ready == 0) return true;
        char buffer[4096];
        const ssize_t n = ::read(child.outFd, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) return true;
            ProcessRunnerDetail::closeFd(child.outFd);
            return false;
        }
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                if (!partial.empty() && partial.back() == '\r') partial.pop_back();
                lines.push_back(partial);
                partial.clear();
            } else {
                partial += buffer[i];
            }
        }
        return true;
    }

    ProcessRunnerDetail::Child child;
    std::string partial;
    std::vector<std::string> lines;
    size_t scanned = 0;
};

}  // namespace TovrinTest
