// The (middlegame, endgame) score pair that every evaluation term and table entry is made of.
#pragma once

#include <cstdint>

namespace Tovrin {

// Adds, subtracts and scales the middlegame and endgame halves independently, so one running sum
// carries both until the game phase blends them.
struct EvalScore {
    int32_t mid = 0;
    int32_t end = 0;

    constexpr EvalScore() = default;
    constexpr EvalScore(int32_t m, int32_t e) : mid(m), end(e) {}

    constexpr EvalScore& operator+=(EvalScore o) {
        mid += o.mid;
        end += o.end;
        return *this;
    }
    constexpr EvalScore& operator-=(EvalScore o) {
        mid -= o.mid;
        end -= o.end;
        return *this;
    }
    // The left operand is a by-value copy, so the compound operator changes only that copy and the
    // caller's score stays intact.
    friend constexpr EvalScore operator+(EvalScore a, EvalScore b) { return a += b; }
    friend constexpr EvalScore operator-(EvalScore a, EvalScore b) { return a -= b; }
    friend constexpr EvalScore operator-(EvalScore a) { return {-a.mid, -a.end}; }
    // Each half times k must fit in an int32_t, as nothing here widens or clamps the product.
    friend constexpr EvalScore operator*(EvalScore a, int k) { return {a.mid * k, a.end * k}; }
    friend constexpr EvalScore operator*(int k, EvalScore a) { return a * k; }
    friend constexpr bool operator==(EvalScore a, EvalScore b) = default;
};

}  // namespace Tovrin
