#include "search/engine_listener.h"

#include <algorithm>

#include "search/engine.h"

namespace Tovrin {

namespace {
// The cast is unchecked: it is valid only while the notifier is the base part of a ChessEngine,
// and it needs that class complete, hence engine.h.
ChessEngine& self(ChessEngineNotifier* notifier) { return *static_cast<ChessEngine*>(notifier); }
}  // namespace

void ChessEngineNotifier::notifyBestMove(const BestMoveReport& report) {
    forEachListener([&](ChessEngineListener& l) { l.onBestMove(self(this), report); });
}

void ChessEngineNotifier::notifySearchInfo(const SearchReport& report) {
    // A line cut short in the first iteration (a node limit of a few nodes, an early stop) has
    // completed no depth yet, but it is that iteration's line: GUIs are shown depth 1, never 0.
    SearchReport shown = report;
    shown.depth = std::max(report.depth, 1);
    forEachListener([&](ChessEngineListener& l) { l.onSearchInfo(self(this), shown); });
}

void ChessEngineNotifier::notifyHashFull(uint64_t permille) {
    forEachListener([&](ChessEngineListener& l) { l.onHashFull(self(this), permille); });
}

void ChessEngineNotifier::notifyDepth(int depth) {
    forEachListener([&](ChessEngineListener& l) { l.onDepth(self(this), depth); });
}

void ChessEngineNotifier::notifyCurrentMove(ChessMove move, int number) {
    forEachListener([&](ChessEngineListener& l) { l.onCurrentMove(self(this), move, number); });
}

// Listeners get a reference to the caller's string, so one that needs the text after its callback
// must copy it.
void ChessEngineNotifier::notifyInfoString(const std::string& text) {
    forEachListener([&](ChessEngineListener& l) { l.onInfoString(self(this), text); });
}

}  // namespace Tovrin
