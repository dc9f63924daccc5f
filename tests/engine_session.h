// A conversation with the real program over pipes, for tests that must read an answer before
// they send the next command (a GUI playing a game does exactly that).
//
//   EngineSession engine(workDir);
//   engine.send("uci");
//   ASSERT_TRUE(engine.waitFor("uciok"));
//
// The child runs in its own process group; the destructor closes its input, gives it a moment
// to end and kills the group otherwise. Writing to a child that has gone never raises SIGPIPE
// in the test program.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace TovrinTest {

class EngineSession {
public:
    explicit EngineSession(const std::string& workDir, const std::vector<std::string>& args = {}) {
        std::vector<std::string> store{binaryPath()};
        store.insert(store.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : store) argv.push_back(a.data());
        argv.push_back(nullptr);
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        pid = ::fork();
        if (pid == 0) {
            ::setpgid(0, 0);
            ::signal(SIGPIPE, SIG_DFL);
            if (::dup2(in[0], STDIN_FILENO) < 0 || ::dup2(out[1], STDOUT_FILENO) < 0 ||
                (devNull >= 0 && ::dup2(devNull, STDERR_FILENO) < 0) || ::chdir(workDir.c_str()) != 0)
                ::_exit(127);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        if (devNull >= 0) ::close(devNull);
        if (pid < 0) {
            ::close(in[1]);
            ::close(out[0]);
            return;
        }
        ::setpgid(pid, pid);
        inFd = in[1];
        outFd = out[0];
    }

    ~EngineSession() {
        closeInput();
        if (pid > 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            int status;
            while (::waitpid(pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ::kill(-pid, SIGKILL);
                    ::waitpid(pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        if (outFd >= 0) ::close(outFd);
    }

    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    bool started() const { return pid > 0 && inFd >= 0; }

    // Every line the program has written so far, in order.
    const std::vector<std::string>& transcript() const { return lines; }

    void send(const std::string& line) {
        if (inFd < 0) return;
        const std::string text = line + "\n";
        sigset_t pipeSet, original;
        sigemptyset(&pipeSet);
        sigaddset(&pipeSet, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipeSet, &original);
        size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(inFd, text.data() + written, text.size() - written);
            if (n > 0) {
                written += static_cast<size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                closeInput();
                break;
            }
        }
        const timespec zero{0, 0};
        while (::sigtimedwait(&pipeSet, nullptr, &zero) > 0) {
        }
        ::pthread_sigmask(SIG_SETMASK, &original, nullptr);
    }

    // Reads until a line starting with prefix arrives; returns its index in the transcript, or
    // -1 on timeout or end of output.
    int waitFor(const std::string& prefix, int timeoutMs = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            for (; scanned < lines.size(); ++scanned)
                if (lines[scanned].compare(0, prefix.size(), prefix) == 0) return static_cast<int>(scanned++);
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0 || !readMore(static_cast<int>(left))) return -1;
        }
    }

    // Collects whatever arrives within the given time.
    void drain(int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0 || !readMore(static_cast<int>(left))) return;
        }
    }

    // Lines from index `from` on that start with prefix.
    int countFrom(size_t from, const std::string& prefix) const {
        int n = 0;
        for (size_t i = from; i < lines.size(); ++i) n += lines[i].compare(0, prefix.size(), prefix) == 0;
        return n;
    }

    void closeInput() {
        if (inFd >= 0) ::close(inFd);
        inFd = -1;
    }

private:
    // Waits up to ms for output; false at end of output or on error.
    bool readMore(int ms) {
        if (outFd < 0) return false;
        pollfd fd{outFd, POLLIN, 0};
        const int ready = ::poll(&fd, 1, ms);
        if (ready < 0) return errno == EINTR;
        if (ready == 0) return true;
        char buffer[4096];
        const ssize_t n = ::read(outFd, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno == EINTR) return true;
            ::close(outFd);
            outFd = -1;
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

    pid_t pid = -1;
    int inFd = -1;
    int outFd = -1;
    std::string partial;
    std::vector<std::string> lines;
    size_t scanned = 0;
};

}  // namespace TovrinTest
