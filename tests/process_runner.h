// Runs a program as a child process for the tests (POSIX: fork, exec, pipe, poll; no shell).
//
//   ProcessResult r = runProcess(binaryPath(), {"-perft", "3"}, "", tempDir, 20000);
//
// The given input text is written to the child's standard input while its standard output and
// standard error are read, all through one poll loop, so neither side can block the other
// whatever the sizes; after the last byte standard input is closed, so the child sees end of
// input (an empty input closes it at once). On timeout the child's whole process group is
// killed (SIGKILL) and `timedOut` is set. A SIGPIPE raised by writing to a child that has
// stopped reading is blocked and discarded, so it never ends the test program.
// Output is collected until both output pipes reach end of file, so a grandchild that keeps
// them open after the child exits holds the runner until the timeout.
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

inline void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

inline bool makePipe(int fds[2]) { return ::pipe2(fds, O_CLOEXEC) == 0; }

// Child side after fork: only async-signal-safe calls until exec.
[[noreturn]] inline void execChild(const char* program, char* const* argv, const char* workDir, int inFd,
                                   int outFd, int errFd, int reportFd, const sigset_t* originalMask) {
    ::setpgid(0, 0);  // own process group, so a timeout kills grandchildren too
    ::sigprocmask(SIG_SETMASK, originalMask, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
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

}  // namespace ProcessRunnerDetail

// Runs `program` (a path, or a name looked up in PATH when it holds no '/') with `args` (not
// including the program itself) in `workDir` (empty: the current directory).
inline ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                                const std::string& input, const std::string& workDir, int timeoutMs = 20000) {
    using namespace ProcessRunnerDetail;
    using Clock = std::chrono::steady_clock;
    ProcessResult result;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);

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
    if (!makePipe(inPipe) || !makePipe(outPipe) || !makePipe(errPipe) || !makePipe(reportPipe)) {
        result.error = std::string("pipe failed: ") + std::strerror(errno);
        closeAll();
        return result;
    }

    // Block SIGPIPE in this thread while we write to the child; restored (and any SIGPIPE we
    // caused discarded) before returning. The child gets the original mask back before exec.
    sigset_t pipeSet, originalMask;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipeSet, &originalMask);
    sigset_t pendingBefore;
    sigpending(&pendingBefore);
    const bool pipePendingBefore = sigismember(&pendingBefore, SIGPIPE) == 1;

    const pid_t pid = ::fork();
    if (pid < 0) {
        result.error = std::string("fork failed: ") + std::strerror(errno);
        closeAll();
        ::pthread_sigmask(SIG_SETMASK, &originalMask, nullptr);
        return result;
    }
    if (pid == 0)
        execChild(argv[0], argv.data(), workDir.c_str(), inPipe[0], outPipe[1], errPipe[1], reportPipe[1],
                  &originalMask);

    // Parent.
    ::setpgid(pid, pid);  // also done by the child; whichever runs first wins, both are harmless
    closeFd(inPipe[0]);
    closeFd(outPipe[1]);
    closeFd(errPipe[1]);
    closeFd(reportPipe[1]);
    int inFd = inPipe[1], outFd = outPipe[0], errFd = errPipe[0];
    inPipe[1] = outPipe[0] = errPipe[0] = -1;
    ::fcntl(inFd, F_SETFL, ::fcntl(inFd, F_GETFL) | O_NONBLOCK);

    // Did exec fail? The report pipe closes on a successful exec (O_CLOEXEC) with nothing in it.
    {
        int report[2] = {0, 0};
        ssize_t n;
        do n = ::read(reportPipe[0], report, sizeof report);
        while (n < 0 && errno == EINTR);
        closeFd(reportPipe[0]);
        if (n == static_cast<ssize_t>(sizeof report)) {
            static const char* const stages[] = {"?", "dup2", "chdir", "exec"};
            result.error = std::string(stages[report[0] & 3]) + " failed for '" + program +
                           "': " + std::strerror(report[1]);
            if (report[0] == 2) result.error += " (directory '" + workDir + "')";
        }
    }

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
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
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

    // Wait for the child; it may have closed its output and still run, so keep to the deadline.
    int status = 0;
    bool reaped = false;
    if (!result.timedOut) {
        for (;;) {
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) {
                reaped = true;
                break;
            }
            if (r < 0 && errno != EINTR) break;
            if (Clock::now() >= deadline) {
                result.timedOut = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    if (!reaped && result.timedOut) {
        ::kill(-pid, SIGKILL);  // the child's process group, grandchildren included
        ::kill(pid, SIGKILL);
        pid_t r;
        do r = ::waitpid(pid, &status, 0);
        while (r < 0 && errno == EINTR);
        reaped = r == pid;
    }
    if (result.timedOut) {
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

    // Discard a SIGPIPE that our writes raised, then restore the signal mask.
    if (!pipePendingBefore) {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1) {
            const timespec zero{0, 0};
            while (::sigtimedwait(&pipeSet, nullptr, &zero) < 0 && errno == EINTR) {
            }
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &originalMask, nullptr);
    return result;
}

}  // namespace TovrinTest
