// The diagnostic log "logfile.txt": channels, time-stamped lines, one mutex so that lines from
// the main thread and the search threads never interleave.
#pragma once

#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace Tovrin {

constexpr int LogInfo = 0;
constexpr int LogWarning = 1;
constexpr int LogError = 2;
constexpr int LogDebug = 3;

// A channel's switch is read by every thread that logs (the search threads too) while the input
// thread may turn it: an atomic, so that the read needs no lock.
struct LogChannel {
    LogChannel(std::string channelName, bool on) : name(std::move(channelName)), enabled(on) {}
    LogChannel(const LogChannel& other) : name(other.name), enabled(other.enabled.load()) {}
    std::string name;
    std::atomic<bool> enabled;
};

class ChessLogger {
public:
    ChessLogger();

    int addChannel(const std::string& name);
    void openLogFile();
    void closeLogFile();
    void writeLogLine(int channel, const std::string& text);

    bool isOn() const { return on; }
    void setOn(bool value) { on = value; }
    void setChannelEnabled(int channel, bool enabled);
    bool isChannelEnabled(int channel) const;
    int channelCount() const { return static_cast<int>(channels.size()); }
    // Applies the LogLevel bits: bit n clear disables channel n; LogLevel 0 turns the log off.
    void applyLogLevel(int level);
    // The file the log writes to; tests point it elsewhere.
    void setFileName(const std::string& name) { fileName = name; }

private:
    std::ofstream file;
    std::mutex mutex;
    std::vector<LogChannel> channels;
    std::atomic<bool> on{false};
    std::string fileName;
};

// The one process-wide log.
extern ChessLogger logger;

// Builds one log line with stream insertions and writes it when it goes out of scope.
class LogLine {
public:
    explicit LogLine(int channel) : channel(channel) {}
    ~LogLine();
    LogLine(const LogLine&) = delete;
    LogLine& operator=(const LogLine&) = delete;

    template <typename T>
    LogLine& operator<<(const T& value) {
        if (active()) stream << value;
        return *this;
    }

private:
    bool active() const { return logger.isOn() && logger.isChannelEnabled(channel); }
    int channel;
    std::ostringstream stream;
};

}  // namespace Tovrin
