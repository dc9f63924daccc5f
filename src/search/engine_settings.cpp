// The configuration applied to the engine when a protocol handler starts.
#include "app/config.h"
#include "search/engine.h"

namespace Tovrin {

void ChessEngine::applySettings(ChessConfig& config, int movesLeft) {
    initEngine(config.hash);
    limits.movesToGo = movesLeft;
    if (config.personality) eval.loadPersonality(config.personalityFile);

    int strength = 3200;
    if (config.useStrength) {
        strength = config.strengthElo;
        limitStrengthByNodes = config.uciLimitMode != 0;
    }
    setStrength(strength);

    if (config.book) {
        bookEnabled = book.open(config.bookFile);
        if (!bookEnabled) config.book = 0;
    }

    setThreads(config.maxThreads);
    const int splitDepth = config.minSplitDepth < 1 ? 1 : (config.minSplitDepth > 128 ? 128 : config.minSplitDepth);
    minSplitDepth = splitDepth * 2;
    eval.drawScore = config.drawScore;
    tbProbeDepth = config.syzygyProbeDepth;
    tb50MoveRule = config.syzygy50MoveRule != 0;
    tbProbeLimit = config.syzygyProbeLimit;
    // Tablebases are not loaded yet; SyzygyPath waits for the prober.
    newGame();
}

}  // namespace Tovrin
