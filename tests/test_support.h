// Shared helpers for the tests: where the reference data lives, and running the real binary.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace TovrinTest {

// The shared reference data folder: $TOVRIN_SHARED_DIR, else the path fixed at configure time.
inline std::string sharedDir() {
    if (const char* env = std::getenv("TOVRIN_SHARED_DIR")) return env;
    return TOVRIN_SHARED_DIR_DEFAULT;
}

inline std::string sharedPath(const std::string& relative) { return sharedDir() + "/" + relative; }

inline std::string binaryPath() { return TOVRIN_BINARY; }

}  // namespace TovrinTest

// Skips the current test when a shared reference file is missing (CI has it beside the clone).
#define SKIP_IF_NO_SHARED(path)                                                              \
    do {                                                                                     \
        if (!std::filesystem::exists(path))                                                  \
            GTEST_SKIP() << "shared reference data not found: " << (path)                    \
                         << " (set TOVRIN_SHARED_DIR to the shared folder)";                 \
    } while (0)
