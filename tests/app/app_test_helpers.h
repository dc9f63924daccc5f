// Helpers for the program-frame tests: a scratch directory and a capture of the global log.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "app/config.h"
#include "app/logger.h"

namespace TovrinTest {

// A fresh directory under the system's temporary folder, removed with everything in it at the end.
class TempDir {
public:
    TempDir() {
        static std::atomic<unsigned> counter{0};
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("tovrin_test_" + std::to_string(::getpid()) + "_" + std::to_string(stamp) + "_" +
                            std::to_string(counter++));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

    // Writes the bytes exactly as given (binary) and returns the full path.
    std::string write(const std::string& name, const std::string& bytes) const {
        const std::string full = file(name);
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return full;
    }

private:
    std::filesystem::path path_;
};

// What "-help" writes, and what follows a rejected command line.
inline const std::string HelpText =
    "Tovrin 3.2.0 by the Tovrin developers\n"
    "Free software under the GNU General Public License, version 3 or later (GPL-3.0-or-later); no warranty\n\n"
    "Tovrin -testsuite HASH_SIZE NB_THREADS {depth|time} VALUE FILENAME.epd\n"
    "Tovrin -perft DEPTH [-fen \"FEN_STRING\"]\n"
    "Tovrin -perftd DEPTH [-fen \"FEN_STRING\"]\n"
    "Tovrin -divide DEPTH [-fen \"FEN_STRING\"]\n"
    "Tovrin -benchmark HASH_SIZE NB_THREADS {depth|time} VALUE [FILENAME.epd]\n"
    "Tovrin -probetb \"FEN_STRING\"\n"
    "Tovrin -probebook \"FEN_STRING\"\n";

inline std::string readWholeFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// The text of a log line after the time stamp ("2023/12/09 11:03:11.042 " is 24 characters).
inline std::string withoutStamp(const std::string& line) { return line.size() >= 24 ? line.substr(24) : line; }

// Points the global logger at a file of a temporary directory with the given LogLevel and
// restores the logger's state (file name, on flag, channel flags) at the end.
class GlobalLogCapture {
public:
    explicit GlobalLogCapture(int logLevel = 31) {
        using Tovrin::logger;
        wasOn_ = logger.isOn();
        for (int c = 0; c < logger.channelCount(); c++) enabled_.push_back(logger.isChannelEnabled(c));
        for (int c = 0; c < logger.channelCount(); c++) logger.setChannelEnabled(c, true);
        logger.setFileName(dir_.file("capture.log"));
        logger.openLogFile();
        logger.applyLogLevel(logLevel);
    }
    ~GlobalLogCapture() {
        using Tovrin::logger;
        logger.closeLogFile();
        logger.setFileName(Tovrin::logFileName);
        for (int c = 0; c < static_cast<int>(enabled_.size()); c++) logger.setChannelEnabled(c, enabled_[c]);
        logger.setOn(wasOn_);
    }
    GlobalLogCapture(const GlobalLogCapture&) = delete;
    GlobalLogCapture& operator=(const GlobalLogCapture&) = delete;

    std::string text() const { return readWholeFile(dir_.file("capture.log")); }
    std::vector<std::string> lines() const { return splitLines(text()); }
    // The lines without their time stamps, e.g. "ERROR wrong integer value in parameter Hash : x".
    std::vector<std::string> messages() const {
        std::vector<std::string> result;
        for (const auto& line : lines()) result.push_back(withoutStamp(line));
        return result;
    }

private:
    TempDir dir_;
    bool wasOn_ = false;
    std::vector<bool> enabled_;
};

// Sends standard output to /dev/null while it lives: in-process sessions write thousands of
// lines, and the test's own reports go out once it is gone.
class SilencedStdout {
public:
    SilencedStdout() {
        std::fflush(stdout);
        saved = ::dup(1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(null);
    }
    ~SilencedStdout() {
        std::fflush(stdout);
        ::dup2(saved, 1);
        ::close(saved);
    }
    SilencedStdout(const SilencedStdout&) = delete;
    SilencedStdout& operator=(const SilencedStdout&) = delete;

private:
    int saved;
};

}  // namespace TovrinTest
