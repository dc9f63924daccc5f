// The engine's settings: the configuration applied when a protocol handler starts, and the
// operations behind the protocols' options.
#include <algorithm>

#include "app/config.h"
#include "app/logger.h"
#include "core/invariant.h"
#include "search/engine.h"
#include "tablebases/tablebase_files.h"
#include "tablebases/tablebases.h"

namespace Tovrin {

void ChessEngine::applySettings(const ChessConfig& config) {
    // The thread count first, so that initEngine creates the threads once.
    TOVRIN_ASSERT(config.maxThreads >= 1 && config.maxThreads <= ThreadPool::MaxThreads);
    threads = config.maxThreads;
    initEngine(config.hash);
    if (config.personality) eval.loadPersonality(config.personalityFile);

    // The configured mode holds at full strength too: it is the mode a strength limit switched on
    // later works in, and the one the option list announces.
    strength.setElo(config.useStrength ? config.strengthElo : ChessStrengthLimiter::MaxElo, config.uciLimitMode != 0);

    if (config.book && !openBook(config.bookFile)) LogLine(LogWarning) << "book file not found : " << config.bookFile;

    LogLine(LogInfo) << "Using " << threads << " threads";
    configureSearch(config);
    setTablebasePath(config.syzygyPath);
    newGame();
}

void ChessEngine::configureSearch(const ChessConfig& config) {
    endRunningSearch();
    // The option list announces these configured values, so the engine plays by them.
    configured.nullMovePruning = config.useNullMovePruning != 0;
    configured.lateMoveReduction = config.useLMR != 0;
    setDrawScore(config.drawScore);
    setMinSplitDepth(config.minSplitDepth);
    configureTablebaseProbes(config);
}

void ChessEngine::configureTablebaseProbes(const ChessConfig& config) {
    endRunningSearch();
    configured.tbProbeDepth = config.syzygyProbeDepth;
    configured.tb50MoveRule = config.syzygy50MoveRule != 0;
    configured.tbProbeLimit = config.syzygyProbeLimit;
}

// The setters below change what a running search reads (the hash table it probes, the
// evaluation's tables, the strength limit, the tables the prober maps): each ends a running
// search itself rather than trust every caller to have done so.
void ChessEngine::endRunningSearch() {
    if (isSearching()) stopSearch();
}

void ChessEngine::setTablebasePath(const std::string& path) {
    endRunningSearch();
    initTablebases(path);
    // A path set in a build that cannot read it is said to the GUI, not only in the log.
    if (!tablebaseSupport() && !tablebaseFolders(path).empty()) notifyInfoString(noTablebaseSupportText);
}

void ChessEngine::setMinSplitDepth(int plies) {
    endRunningSearch();
    configured.minSplitDepth = 2 * std::clamp(plies, 1, 128);
}

void ChessEngine::setHashSize(int megabytes) {
    endRunningSearch();
    hashTable.resize(megabytes, threads);
}

void ChessEngine::clearHash() {
    endRunningSearch();
    hashTable.clear(threads);
}

bool ChessEngine::openBook(const std::string& fileName) { return book.open(fileName); }

void ChessEngine::closeBook() {
    if (book.isOpen()) book.close();
}

bool ChessEngine::bookMovesText(std::string& text) {
    const ChessBoard position = positionSnapshot();
    std::lock_guard<std::mutex> lock(bookMutex);
    text.clear();
    if (!book.isOpen()) return false;
    book.bookMovesText(position, text);
    return true;
}

void ChessEngine::loadPersonality(const std::string& fileName) {
    endRunningSearch();
    eval.loadPersonality(fileName);
}

void ChessEngine::setStrength(int elo) {
    endRunningSearch();
    strength.setElo(elo);
}

void ChessEngine::setStrengthByNodes(bool byNodes) {
    endRunningSearch();
    strength.setElo(strength.elo(), byNodes);
}

void ChessEngine::setMultiPv(int lines) {
    endRunningSearch();
    TOVRIN_ASSERT(lines >= 1 && lines <= MaxMultiPv);
    configured.multiPv = lines;
}

void ChessEngine::setDrawScore(int score) {
    endRunningSearch();
    TOVRIN_ASSERT(score >= -MaxDrawScore && score <= MaxDrawScore);
    configured.drawScore = score;
}

}  // namespace Tovrin
