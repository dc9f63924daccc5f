#include "app/output.h"

#include <cstdio>
#include <mutex>

#include "app/logger.h"

namespace Tovrin {

int guiLogChannel = -1;

namespace {
// One lock around each write so that lines from the main thread and a search thread never
// interleave.
std::mutex outputMutex;
}  // namespace

void sendLine(const std::string& line) {
    {
        std::lock_guard<std::mutex> lock(outputMutex);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (guiLogChannel >= 0) LogLine(guiLogChannel) << ">> " << line;
}

void writeRaw(const std::string& text) {
    std::lock_guard<std::mutex> lock(outputMutex);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace Tovrin
