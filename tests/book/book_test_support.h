// Shared helpers for the opening-book tests: book files written byte by byte, Polyglot move
// codes from coordinate text, and boards reached by playing moves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/bitboard.h"
#include "core/board.h"
#include "core/movetext.h"
#include "test_support.h"

namespace TovrinTest {

inline std::string sharedBookPath() { return sharedPath("books/gnuchess-book.bin"); }

// The verified listing of the shared book for the start position.
inline const char* const startListing =
    "   e2-e4 =     12135 (39.40 %)\n"
    "   d2-d4 =     11257 (36.55 %)\n"
    "  Ng1-f3 =      3745 (12.16 %)\n"
    "   c2-c4 =      3294 (10.70 %)\n"
    "   g2-g3 =       243 (0.79 %)\n"
    "   b2-b3 =        38 (0.12 %)\n"
    "   f2-f4 =        35 (0.11 %)\n"
    "  Nb1-c3 =        16 (0.05 %)\n"
    "   b2-b4 =        16 (0.05 %)\n"
    "   e2-e3 =         7 (0.02 %)\n"
    "   d2-d3 =         5 (0.02 %)\n"
    "   g2-g4 =         4 (0.01 %)\n"
    "   a2-a3 =         2 (0.01 %)\n";


inline void putBigEndian(std::string& bytes, uint64_t value, int length) {
    for (int i = length - 1; i >= 0; --i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// One 16-byte book record as it lies in the file.
inline std::string bookEntryBytes(uint64_t key, uint16_t move, uint16_t weight, uint32_t learn = 0) {
    std::string bytes;
    putBigEndian(bytes, key, 8);
    putBigEndian(bytes, move, 2);
    putBigEndian(bytes, weight, 2);
    putBigEndian(bytes, learn, 4);
    return bytes;
}

// The book's 16-bit code of a coordinate move such as "e2e4", "e1h1" or "a7a8q".
inline uint16_t polyglotMove(const std::string& text) {
    const int fromFile = text[0] - 'a', fromRank = text[1] - '1';
    const int toFile = text[2] - 'a', toRank = text[3] - '1';
    int promotion = 0;
    if (text.size() > 4) {
        switch (text[4]) {
            case 'n': promotion = 1; break;
            case 'b': promotion = 2; break;
            case 'r': promotion = 3; break;
            case 'q': promotion = 4; break;
            default: ADD_FAILURE() << "bad promotion letter in " << text;
        }
    }
    return static_cast<uint16_t>(toFile | (toRank << 3) | (fromFile << 6) | (fromRank << 9) | (promotion << 12));
}

inline Tovrin::ChessBoard boardFromFenText(const std::string& fen) {
    Tovrin::initSliderTables();
    Tovrin::ChessBoard board;
    EXPECT_TRUE(board.setFen(fen)) << fen;
    return board;
}

// The start position after the given coordinate moves; every move must be legal.
inline Tovrin::ChessBoard boardAfterMoves(const std::string& moves) {
    Tovrin::initSliderTables();
    Tovrin::ChessBoard board;
    board.setStartPosition();
    size_t pos = 0;
    while (pos < moves.size()) {
        const Tovrin::ChessMove move = Tovrin::parseCoordinateMove(board, moves, pos);
        Tovrin::MoveList legal;
        board.generateLegalMoves(legal);
        bool found = false;
        for (int i = 0; i < legal.size(); ++i) found |= legal[i] == move;
        EXPECT_TRUE(found) << "illegal move before position " << pos << " in: " << moves;
        if (!found) break;
        Tovrin::UndoRecord undo;
        board.makeMove(move, undo);
    }
    return board;
}

inline bool isLegalIn(Tovrin::ChessBoard board, Tovrin::ChessMove move) {
    Tovrin::MoveList legal;
    board.generateLegalMoves(legal);
    for (int i = 0; i < legal.size(); ++i)
        if (legal[i] == move) return true;
    return false;
}

}  // namespace TovrinTest
