// Evaluations per second over the shared EPD positions and every position one move after them.
//
// Build, from the repository root, in a configured build with tests (the default):
//   cmake --build build/<dir> --target eval_bench
// Run from the repository root:
//   build/<dir>/eval_bench [EPD files...]
// (default: epd/wac.epd, epd/bk.epd and perft/positions.epd of $TOVRIN_SHARED_DIR, else of
// ../shared beside the clone)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/bitboard.h"
#include "core/board.h"
#include "eval/eval.h"
#include "eval/kpk_bitbase.h"

using namespace Tovrin;

namespace {

// The first four fields of an EPD or FEN line, as a FEN with counters.
std::string fenOf(const std::string& line) {
    size_t end = 0;
    for (int field = 0; field < 4; field++) {
        end = line.find(' ', field == 0 ? 0 : end + 1);
        if (end == std::string::npos) return line;
    }
    return line.substr(0, end) + " 0 1";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) files.push_back(argv[i]);
    if (files.empty()) {
        const char* configured = std::getenv("TOVRIN_SHARED_DIR");
        const std::string shared = configured && *configured ? configured : "../shared";
        files = {shared + "/epd/wac.epd", shared + "/epd/bk.epd", shared + "/perft/positions.epd"};
    }

    initSliderTables();
    ChessEval eval;
    eval.setDefaultParameters();
    kpkBitbase();

    std::vector<ChessBoard> boards;
    for (const std::string& name : files) {
        std::ifstream in(name);
        if (!in) std::fprintf(stderr, "cannot read %s\n", name.c_str());
        for (std::string line; std::getline(in, line);) {
            ChessBoard b;
            if (line.empty() || !b.setFen(fenOf(line))) continue;
            boards.push_back(b);
            MoveList moves;
            b.generateLegalMoves(moves);
            for (int i = 0; i < moves.size(); i++) {
                UndoRecord undo;
                b.makeMove(moves[i], undo);
                boards.push_back(b);
                b.unmakeMove(moves[i], undo);
            }
        }
    }
    if (boards.empty()) {
        std::fprintf(stderr, "no positions\n");
        return 1;
    }

    auto pawnHash = std::make_unique<ChessPawnHash>();
    constexpr int Passes = 50;
    long long checksum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int pass = 0; pass < Passes; pass++)
        for (const ChessBoard& b : boards) checksum += eval.evaluate(b, *pawnHash, -EvalInfinity, EvalInfinity, White);
    const auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const double evaluations = static_cast<double>(boards.size()) * Passes;
    std::printf("positions      %zu\n", boards.size());
    std::printf("evaluations    %.0f\n", evaluations);
    std::printf("time           %.3f s\n", elapsed);
    std::printf("evals/second   %.0f\n", evaluations / elapsed);
    std::printf("checksum       %lld\n", checksum);
    return 0;
}
