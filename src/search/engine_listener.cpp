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

void ChessEngineNotifier::notifySearchInfo(const SearchReport& report) {
    for (ChessEngineListener* l : listeners) l->onSearchInfo(self(this), report);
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
