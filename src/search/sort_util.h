// A stable insertion sort, highest first, for the move lists of the picker and the root: it
// keeps equal entries in their order (the search stays reproducible) and allocates nothing,
// unlike std::stable_sort.
#pragma once

#include "core/types.h"

namespace Tovrin {

template <typename T, typename Before>
void insertionSort(T* first, int count, Before before) {
    for (int i = 1; i < count; ++i) {
        T item = first[i];
        int j = i;
        while (j > 0 && before(item, first[j - 1])) {
            first[j] = first[j - 1];
            --j;
        }
        first[j] = item;
    }
}

// Move entries by descending ordering score, ties in list order.
inline void sortByScore(MoveEntry* first, int count) {
    insertionSort(first, count, [](const MoveEntry& a, const MoveEntry& b) { return a.score > b.score; });
}

}  // namespace Tovrin
