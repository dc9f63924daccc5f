// Number and time formats shared by the perft, test-suite and benchmark reports.
#pragma once

#include <cstdint>
#include <string>

namespace Tovrin {

// Milliseconds as hh:mm:ss.mmm (hours at least two digits).
std::string formatElapsed(uint64_t milliseconds);
// Decimal digits in groups of three separated by blanks: 1234567 -> "1 234 567".
std::string formatGrouped(uint64_t n);

}  // namespace Tovrin
