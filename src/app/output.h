// The one way text reaches the GUI: a whole line on standard output, flushed, and echoed into
// the log as ">> " on the GUI channel. Safe to call from the main and the search threads.
#pragma once

#include <string>

namespace Tovrin {

// Index of the log channel "GUI" (set by start-up; -1 until then, which logs nothing).
extern int guiLogChannel;

void sendLine(const std::string& line);
// Writes text to standard output as it is (debug outputs that bypass the echo), flushed.
void writeRaw(const std::string& text);

}  // namespace Tovrin
