/*
 * Scores a fixed list of positions and their colour mirrors under whatever parameters an
 * evaluation holds, and aborts when a score is out of range or a pair disagrees. The list is built
 * on first use and kept, with each position followed directly by its mirror, and the scoring loop
 * steps by two on the strength of that order. A separate check compares the parameters themselves,
 * without scoring, against a default set built once.
 */
#include "eval_check.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/score.h"
#include "fuzz_support.h"
#include "tools/chess_tools.h"

namespace TovrinFuzz {

using namespace Tovrin;

namespace {

// The FEN of the same position with the colours exchanged and the board turned upside down.
std::string mirroredFen(const ChessBoard& board) {
    // A FEN starts with the eighth rank, so writing rank index 0 first turns the board over while
    // the files keep their order. For example 8/8/4k3/8/8/4K3/4P3/8 w becomes
    // 8/4p3/4k3/8/8/4K3/8/8 b.
    std::string placement;
    for (int rank = 0; rank < 8; ++rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const Piece p = board.pieceOn(makeSquare(file, rank));
            if (!p) {
                ++empty;
                continue;
            }
            if (empty) placement += static_cast<char>('0' + empty);
            empty = 0;
            const char letter = PieceLetters[p];
            // Upper and lower case are 32 apart in ASCII, so 'N' (78) becomes 'n' (110) and the
            // piece changes colour.
            placement += static_cast<char>(letter >= 'a' ? letter - 32 : letter + 32);
        }
        if (empty) placement += static_cast<char>('0' + empty);
        if (rank < 7) placement += '/';
    }
    return placement + (board.sideToMove == White ? " b - - 0 1" : " w - - 0 1");
}

const std::vector<ChessBoard>& positions() {
    static const std::vector<ChessBoard> boards = [] {
        // A few middlegames of the benchmark (each evaluation costs) and endgames.
        std::vector<std::string> fens;
        for (size_t i = 0; i < benchmarkPositions().size(); i += 8) fens.push_back(benchmarkPositions()[i]);
        for (const char* fen : {"8/8/4k3/8/8/4K3/4P3/8 w - - 0 1", "8/8/8/3k4/8/8/2BNK3/8 w - - 0 1",
                                "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "8/5k2/8/8/8/8/1Q6/K7 b - - 0 1",
                                "4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1"})
            fens.push_back(fen);
        std::vector<ChessBoard> list;
        for (const std::string& fen : fens) {
            ChessBoard board, mirror;
            if (!board.setFen(fen)) fail("bad built-in position " + fen);
            board.castlingRights = 0;  // the mirror is written without rights
            board.epFile = 0;
            if (!mirror.setFen(mirroredFen(board))) fail("bad mirror of " + fen);
            list.push_back(board);
            list.push_back(mirror);
        }
        return list;
    }();
    return boards;
}

}  // namespace

void checkEvaluation(const ChessEval& eval, const std::string& what) {
    static ChessPawnHash* pawnHash = new ChessPawnHash;
    const std::vector<ChessBoard>& boards = positions();
    for (size_t i = 0; i < boards.size(); i += 2) {
        int scores[2];
        for (int k = 0; k < 2; ++k) {
            const ChessBoard& board = boards[i + k];
            pawnHash->slot(board.pawnKey) = PawnHashEntry{};  // no pawn terms of the last parameters
            // Each board is scored for its own side to move. The mirror swaps that side, so equal
            // scores are expected without a change of sign.
            scores[k] = eval.evaluate(board, *pawnHash, -EvalInfinity, EvalInfinity, board.sideToMove);
            check(std::abs(scores[k]) <= MaxEvaluation,
                  what + ": evaluation " + std::to_string(scores[k]) + " of " + board.getFen());
        }
        // A personality weighs the engine's own side apart from the other (and randomness mixes
        // in the position's key): only an even-handed one must score mirrors alike.
        const Personality& p = eval.personality;
        const bool evenHanded = !eval.personalityActive || (p.randomness == 0 && p.kingSafetyOwn == p.kingSafetyOpp &&
                                                            p.mobilityOwn == p.mobilityOpp);
        // The range check has already covered both boards. With an active personality of
        // mobilityOwn 150 against mobilityOpp 100, only this comparison is skipped.
        if (evenHanded)
            check(scores[0] == scores[1], what + ": " + boards[i].getFen() + " scores " + std::to_string(scores[0]) +
                                              " but its mirror " + std::to_string(scores[1]));
    }
}

void checkDefaultParameters(const ChessEval& eval, const std::string& what) {
    static ChessEval* defaults = [] {
        auto* e = new ChessEval;
        e->setDefaultParameters();
        return e;
    }();
    // Parameters are paired by index, so both objects must list them in the same order and the
    // defaults must hold at least as many.
    for (size_t i = 0; i < eval.parameters.size(); ++i)
        check(*eval.parameters[i].entry == *defaults->parameters[i].entry,
              what + ": parameter " + eval.parameters[i].name + " is not the built-in value");
}

}  // namespace TovrinFuzz
