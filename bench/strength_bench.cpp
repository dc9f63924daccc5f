// What the strength limit does to real searches: the node rate of speed mode and the nodes per
// move of nodes mode, through the engine's own operations (the same path as a GUI's "go").
// bench/strength_rates.sh builds and runs it; see there for the options.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "core/bitboard.h"
#include "search/engine.h"

using namespace Tovrin;

namespace {

// French Winawer after 8...Nbc6: a middlegame with many captures, so quiescence searches are
// long and a throttle that only looks at alpha-beta nodes is easily fooled.
const char* DefaultFen = "r1bq1rk1/pp2nppp/2n1p3/2ppP3/3P2Q1/P1PB4/2P2PPP/R1B1K1NR w KQ - 5 9";

struct Result {
    ChessMove best = 0;
    uint64_t nodes = 0;
    uint64_t timeMs = 0;
};

class Listener : public ChessEngineListener {
public:
    void onBestMove(ChessEngine&, const BestMoveReport& report) override {
        std::lock_guard<std::mutex> lock(mutex);
        last = {report.best, report.nodes, report.timeMs};
    }
    void onSearchInfo(ChessEngine&, const SearchReport&) override {}
    void onHashFull(ChessEngine&, uint64_t) override {}
    void onDepth(ChessEngine&, int) override {}
    void onCurrentMove(ChessEngine&, ChessMove, int) override {}
    void onInfoString(ChessEngine&, const std::string&) override {}
    Result result() {
        std::lock_guard<std::mutex> lock(mutex);
        return last;
    }

private:
    std::mutex mutex;
    Result last;
};

// The node rate (nodes mode: the nodes per move) that an Elo stands for.
uint64_t budgetOf(int elo) {
    ChessStrengthLimiter limiter;
    limiter.setElo(elo, false);
    return limiter.nodeRateLimit();
}

Result search(ChessEngine& engine, Listener& listener, const SearchLimits& limits) {
    engine.go(limits, false);
    engine.waitForSearch();
    return listener.result();
}

// Speed mode: one search of `ms` milliseconds at each Elo, from the same position and a cleared
// hash table; the rate is nodes over the engine's own search time.
void rates(ChessEngine& engine, Listener& listener, const std::vector<int>& elos, uint64_t ms, const char* fen) {
    std::printf("speed mode, %llu ms per search\n", static_cast<unsigned long long>(ms));
    std::printf("%6s %10s %10s %8s %10s %8s\n", "Elo", "budget/s", "nodes", "ms", "rate/s", "of budget");
    engine.setStrengthByNodes(false);
    for (int elo : elos) {
        engine.setStrength(elo);
        engine.clearHash();
        engine.setPosition(fen);
        SearchLimits limits;
        limits.mode = SearchMode::MoveTime;
        limits.moveTime = ms;
        const Result r = search(engine, listener, limits);
        const uint64_t budget = budgetOf(elo);
        const double rate =
            static_cast<double>(r.nodes) * 1000.0 / static_cast<double>(std::max<uint64_t>(r.timeMs, 1));
        std::printf("%6d %10llu %10llu %8llu %10.0f %7.1f%%\n", elo, static_cast<unsigned long long>(budget),
                    static_cast<unsigned long long>(r.nodes), static_cast<unsigned long long>(r.timeMs), rate,
                    budget ? 100.0 * rate / static_cast<double>(budget) : 0.0);
        std::fflush(stdout);
    }
}

// Nodes mode: one game of the engine against itself under a clock of `baseMs` + `incMs` (at
// most `plies` moves), and the spread of the nodes each move was searched with.
void spread(ChessEngine& engine, Listener& listener, int elo, int baseMs, int incMs, int plies) {
    engine.setStrengthByNodes(true);
    engine.setStrength(elo);
    engine.newGame();
    engine.setStartPosition();
    int clock[2] = {baseMs, baseMs};
    std::vector<uint64_t> nodes;
    for (int ply = 0; ply < plies; ++ply) {
        const Color side = engine.getBoard().sideToMove;
        SearchLimits limits;
        limits.mode = SearchMode::TimeControl;
        limits.movesToGo = 0;
        for (int c = 0; c < 2; ++c) {
            limits.timeLeft[c] = clock[c];
            limits.increment[c] = incMs;
        }
        const auto start = std::chrono::steady_clock::now();
        const Result r = search(engine, listener, limits);
        const auto used =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (r.best == 0) break;  // mate or stalemate
        clock[side] += incMs - static_cast<int>(used.count());
        nodes.push_back(r.nodes);
        if (!engine.playMove(r.best)) break;
    }
    std::vector<uint64_t> sorted = nodes;
    std::sort(sorted.begin(), sorted.end());
    const uint64_t budget = budgetOf(elo);
    int within = 0;
    for (uint64_t n : nodes)
        if (n >= budget * 9 / 10 && n <= budget * 11 / 10) ++within;
    std::printf(
        "nodes mode, Elo %d (budget %llu nodes), one game of %zu moves at %d+%d ms, clocks at the end %d / %d ms\n",
        elo, static_cast<unsigned long long>(budget), nodes.size(), baseMs, incMs, clock[White], clock[Black]);
    if (sorted.empty()) return;
    std::printf("nodes per move: min %llu, median %llu, max %llu; %d of %zu moves within 10%% of the budget\n",
                static_cast<unsigned long long>(sorted.front()),
                static_cast<unsigned long long>(sorted[sorted.size() / 2]),
                static_cast<unsigned long long>(sorted.back()), within, nodes.size());
    std::printf("every move:");
    for (uint64_t n : nodes) std::printf(" %llu", static_cast<unsigned long long>(n));
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    int threads = 1;
    SMPMode smp = SMPMode::YBWC;
    uint64_t ms = 5000;
    std::vector<int> elos{1000, 1500, 2000, 2500};
    bool doRates = true, doSpread = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--threads" && i + 1 < argc)
            threads = std::atoi(argv[++i]);
        else if (a == "--lazy")
            smp = SMPMode::Lazy;
        else if (a == "--ms" && i + 1 < argc)
            ms = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--rates-only")
            doSpread = false;
        else if (a == "--spread-only")
            doRates = false;
        else if (a == "--elo" && i + 1 < argc) {
            elos.clear();
            for (char* t = std::strtok(argv[++i], ","); t; t = std::strtok(nullptr, ",")) elos.push_back(std::atoi(t));
        } else {
            std::fprintf(stderr,
                         "usage: %s [--threads N] [--lazy] [--ms MS] [--elo E1,E2,...] [--rates-only|--spread-only]\n",
                         argv[0]);
            return 1;
        }
    }
    initSliderTables();
    ChessEngine engine;
    engine.initEngine(64);
    engine.setSMPMode(smp);
    engine.setThreads(threads);
    Listener listener;
    engine.addListener(&listener);
    std::printf("%d thread(s), %s\n", threads, smp == SMPMode::Lazy ? "Lazy SMP" : "YBWC");
    if (doRates) rates(engine, listener, elos, ms, DefaultFen);
    if (doSpread) {
        spread(engine, listener, 1500, 10000, 100, 160);
        spread(engine, listener, 1500, 2000, 20, 160);
    }
    engine.removeListener(&listener);
    return 0;
}
