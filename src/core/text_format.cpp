/*
 * Formats durations and counts through small fixed stack buffers.
 */
#include "core/text_format.h"

#include <cstdio>

namespace Tovrin {

// Hours are not reduced, so they can pass 99; 3725042 ms gives 01:02:05.042.
std::string formatElapsed(uint64_t ms) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02llu:%02llu:%02llu.%03llu", static_cast<unsigned long long>(ms / 3600000),
                  static_cast<unsigned long long>(ms / 60000 % 60), static_cast<unsigned long long>(ms / 1000 % 60),
                  static_cast<unsigned long long>(ms % 1000));
    return buffer;
}

std::string formatGrouped(uint64_t n) {
    if (n < 1000) return std::to_string(n);
    char group[4];
    // Zero padding keeps the later groups at three digits: 1005 becomes "1 005".
    std::snprintf(group, sizeof group, "%03u", static_cast<unsigned>(n % 1000));
    return formatGrouped(n / 1000) + " " + group;
}

}  // namespace Tovrin
