/*
 * Precomputes the logarithmic reductions, so a search pays only an array lookup.
 */
#include "search/search_tables.h"

#include <algorithm>
#include <cmath>

namespace Tovrin {

LmrTable::LmrTable() {
    for (int d = 0; d < 64; ++d)
        for (int m = 0; m < 64; ++m) {
            // Log of 0 is minus infinity, which no int can hold.
            const double r = (d == 0 || m == 0) ? 0.0 : std::log(m) * std::log(d) / 2.3;
            // The largest entry, [63][63], is floor(7.46) = 7.
            reduction[d][m] = static_cast<int8_t>(std::clamp(static_cast<int>(std::floor(r)), 0, 10));
        }
}

const LmrTable lmrTable;

}  // namespace Tovrin
