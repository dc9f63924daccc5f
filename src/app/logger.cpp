// The diagnostic log.
#include "app/logger.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "app/config.h"

namespace Tovrin {

// Static-initialisation order.
//
// `logger` is a plain global object (logger.h declares it `extern ChessLogger logger;`), and a
// ChessLogger cannot be constant-initialised (it holds a std::ofstream, a std::mutex and a
// std::vector of strings), so its constructor runs during dynamic initialisation. To make it
// usable from the static initialisers of other translation units, it gets the GCC/Clang
// init_priority attribute: objects with priority 101 are constructed before every object with
// the default priority, in any translation unit, and destroyed after them. So every ordinary
// global of the program may log from its constructor or destructor.
//
// Without the attribute (other compilers), an early caller still meets a zero-initialised
// logger whose `on` flag is false, so LogLine and writeLogLine do nothing; only addChannel or
// openLogFile from a static initialiser would then be unsafe. Nothing in the program does that:
// start-up adds the "GUI" channel and opens the file from main.
#if defined(__GNUC__)
__attribute__((init_priority(101))) ChessLogger logger;
#else
ChessLogger logger;
#endif

ChessLogger::ChessLogger() : fileName(logFileName) {
    // logFileName is a constant-initialised pointer to a literal (config.cpp), so reading it
    // here is safe whatever the order of dynamic initialisation.
    channels.reserve(8);
    channels.push_back({"INFO", true});
    channels.push_back({"WARNING", true});
    channels.push_back({"ERROR", true});
    channels.push_back({"DEBUG", true});
}

int ChessLogger::addChannel(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex);
    channels.push_back({name, true});
    return static_cast<int>(channels.size()) - 1;
}

void ChessLogger::openLogFile() {
    std::lock_guard<std::mutex> lock(mutex);
    if (file.is_open()) file.close();
    file.clear();
    file.open(fileName, std::ios::out | std::ios::trunc);
    on = file.is_open();
}

void ChessLogger::closeLogFile() {
    std::lock_guard<std::mutex> lock(mutex);
    if (file.is_open()) file.close();
    file.clear();
    on = false;
}

void ChessLogger::setChannelEnabled(int channel, bool enabled) {
    if (channel >= 0 && channel < channelCount()) channels[static_cast<size_t>(channel)].enabled = enabled;
}

bool ChessLogger::isChannelEnabled(int channel) const {
    return channel >= 0 && channel < channelCount() && channels[static_cast<size_t>(channel)].enabled;
}

void ChessLogger::applyLogLevel(int level) {
    if (level == 0) {
        on = false;
        return;
    }
    on = true;
    for (int n = 0; n < 5; n++)
        if ((level & (1 << n)) == 0) setChannelEnabled(n, false);
}

void ChessLogger::writeLogLine(int channel, const std::string& text) {
    // Step 1: nothing is formatted and the clock is not read for a line that is not written.
    if (!on || !isChannelEnabled(channel)) return;

    std::lock_guard<std::mutex> lock(mutex);
    if (!file.is_open()) return;  // the file failed to open: drop the line silently

    // Wall clock as 100-nanosecond ticks since 1970-01-01 00:00 UTC.
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    const std::int64_t ticks =
        std::chrono::duration_cast<Ticks>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::int64_t seconds = ticks / 10000000;
    std::int64_t fraction = ticks % 10000000;
    if (fraction < 0) {  // a clock before 1970: keep the milliseconds within 0..999
        fraction += 10000000;
        seconds -= 1;
    }
    const int milliseconds = static_cast<int>(fraction / 10000);

    std::time_t timeValue = static_cast<std::time_t>(seconds);
    std::tm calendar{};
    char stamp[64] = "0000/00/00 00:00:00";
#ifdef _WIN32
    const bool converted = localtime_s(&calendar, &timeValue) == 0;  // Windows: arguments swapped
#else
    const bool converted = localtime_r(&timeValue, &calendar) != nullptr;
#endif
    if (converted)
        if (std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &calendar) == 0) stamp[0] = '\0';
    char millis[8];
    std::snprintf(millis, sizeof millis, ".%03d ", milliseconds);

    std::string line;
    line.reserve(32 + channels[static_cast<size_t>(channel)].name.size() + text.size());
    line += stamp;
    line += millis;
    line += channels[static_cast<size_t>(channel)].name;
    line += ' ';
    line += text;
    line += '\n';
    file.write(line.data(), static_cast<std::streamsize>(line.size()));
    file.flush();
    if (!file) file.clear();  // e.g. a full disk: keep the stream usable, report nothing
}

LogLine::~LogLine() {
    if (!active()) return;
    try {
        logger.writeLogLine(channel, stream.str());
    } catch (...) {
        // A destructor must not throw; a log line that cannot be written is dropped.
    }
}

}  // namespace Tovrin
