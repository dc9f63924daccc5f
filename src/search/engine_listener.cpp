#include "search/engine_listener.h"

#include "search/engine.h"

namespace Tovrin {

namespace {
ChessEngine& self(ChessEngineNotifier* notifier) { return *static_cast<ChessEngine*>(notifier); }
}  // namespace

void ChessEngineNotifier::notifyBestMove(ChessMove best, ChessMove ponder, int depth, int selDepth, uint64_t nodes,
                                         uint64_t timeMs) {
    for (ChessEngineListener* l : listeners) l->onBestMove(self(this), best, ponder, depth, selDepth, nodes, timeMs);
}

void ChessEngineNotifier::notifySearchInfo(int multiPv, int depth, int score, const ChessMove* line, int lineLength,
                                           uint64_t nodes, uint64_t timeMs, int selDepth, int bound,
                                           uint64_t tbHits) {
    for (ChessEngineListener* l : listeners)
        l->onSearchInfo(self(this), multiPv, depth, score, line, lineLength, nodes, timeMs, selDepth, bound, tbHits);
}

void ChessEngineNotifier::notifyHashFull(uint64_t permille) {
    for (ChessEngineListener* l : listeners) l->onHashFull(self(this), permille);
}

void ChessEngineNotifier::notifyDepth(int depth) {
    for (ChessEngineListener* l : listeners) l->onDepth(self(this), depth);
}

void ChessEngineNotifier::notifyCurrentMove(ChessMove move, int number) {
    for (ChessEngineListener* l : listeners) l->onCurrentMove(self(this), move, number);
}

void ChessEngineNotifier::notifyInfoString(const std::string& text) {
    for (ChessEngineListener* l : listeners) l->onInfoString(self(this), text);
}

}  // namespace Tovrin
