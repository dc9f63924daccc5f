// Shared set-up for the chess-core tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/bitboard.h"
#include "core/board.h"

namespace TovrinTest {

// Slider tables must exist before any board query; building them twice is harmless.
inline Tovrin::ChessBoard boardFromFen(const std::string& fen) {
    Tovrin::initSliderTables();
    Tovrin::ChessBoard board;
    EXPECT_TRUE(board.setFen(fen)) << fen;
    return board;
}

// Finds the legal move with the given long algebraic text, or 0.
Tovrin::ChessMove findMove(Tovrin::ChessBoard& board, const std::string& longText);

}  // namespace TovrinTest
