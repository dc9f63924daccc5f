// Shared set-up for the evaluation tests: an evaluation with the built-in parameters, a pawn
// hash, boards from FEN text, and the colour-mirrored twin of a position.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/bitboard.h"
#include "core/board.h"
#include "eval/eval.h"

namespace TovrinTest {

// The slider attack tables and the built-in parameters, ready before the first evaluation.
class EvalFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Tovrin::initSliderTables();
        eval.setDefaultParameters();
    }
    // Leave the parameters as the next test expects them.
    void TearDown() override { eval.setDefaultParameters(); }

    Tovrin::ChessBoard board(const std::string& fen) {
        Tovrin::ChessBoard b;
        EXPECT_TRUE(b.setFen(fen)) << fen;
        return b;
    }
    int score(const std::string& fen) {
        Tovrin::ChessBoard b = board(fen);
        return eval.evaluate<false>(b, *pawnHash, -Tovrin::EvalInfinity, Tovrin::EvalInfinity, ownSide);
    }
    int personalityScore(const std::string& fen) {
        Tovrin::ChessBoard b = board(fen);
        return eval.evaluate<true>(b, *pawnHash, -Tovrin::EvalInfinity, Tovrin::EvalInfinity, ownSide);
    }

    Tovrin::ChessEval eval;
    Tovrin::Color ownSide = Tovrin::White;   // the side the engine plays, for a personality
    std::unique_ptr<Tovrin::ChessPawnHash> pawnHash = std::make_unique<Tovrin::ChessPawnHash>();
};

// The same position with the board turned upside down and the colours exchanged: ranks in
// reverse order with the letter case swapped, the other side to move, castling letters swapped,
// the en-passant square on the mirrored rank. Takes a FEN of at least four fields.
inline std::string mirrorFen(const std::string& fen) {
    std::vector<std::string> fields;
    size_t pos = 0;
    while (pos < fen.size()) {
        const size_t blank = fen.find(' ', pos);
        const size_t end = blank == std::string::npos ? fen.size() : blank;
        if (end > pos) fields.push_back(fen.substr(pos, end - pos));
        pos = end + 1;
    }
    auto swapCase = [](char c) {
        if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
        if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
        return c;
    };
    std::vector<std::string> ranks;
    std::string rank;
    for (char c : fields[0]) {
        if (c == '/') {
            ranks.push_back(rank);
            rank.clear();
        } else {
            rank += swapCase(c);
        }
    }
    ranks.push_back(rank);
    std::string placement;
    for (size_t i = ranks.size(); i-- > 0;) placement += ranks[i] + (i ? "/" : "");

    std::string castling;
    for (char c : fields[2]) castling += swapCase(c);
    std::string ep = fields[3];
    if (ep.size() == 2) ep[1] = ep[1] == '3' ? '6' : '3';
    std::string result = placement + (fields[1] == "w" ? " b " : " w ") + castling + " " + ep;
    for (size_t i = 4; i < fields.size(); i++) result += " " + fields[i];
    return result;
}

}  // namespace TovrinTest
