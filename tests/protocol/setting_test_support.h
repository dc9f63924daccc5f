// The option tests of both protocols: a setting's commands and what shows that it took effect.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/app_test_helpers.h"

namespace TovrinTest {

// A setting's commands after the protocol's greeting, a line the engine must write and the log
// texts that show the setting or must not appear (each may be empty).
struct SettingCase {
    std::string commands;
    std::string written;
    std::string logged;
    std::string unlogged;
};

// A folder for such a session: the whole dialogue logged, and a personality file of that name.
inline void prepareSettingFolder(const TempDir& dir, const std::string& personalityFile) {
    dir.write("tovrin.ini", "LogLevel=31\n");
    dir.write(personalityFile, "PawnValueMid=90\n");
}

// The session's log holds `logged` and not `unlogged` (either may be empty).
inline void expectLog(const TempDir& dir, const std::string& logged, const std::string& unlogged) {
    const std::string log = readWholeFile(dir.file("logfile.txt"));
    if (!logged.empty()) {
        EXPECT_NE(log.find(logged), std::string::npos) << log;
    }
    if (!unlogged.empty()) {
        EXPECT_EQ(log.find(unlogged), std::string::npos) << log;
    }
}

}  // namespace TovrinTest
