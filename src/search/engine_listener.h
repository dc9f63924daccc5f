// The engine's events and the list of listeners that receive them.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/types.h"
#include "search/search_report.h"

namespace Tovrin {

class ChessEngine;

// Receives the engine's reports; called on whichever thread raises them (search threads for
// search reports, the caller's thread for onInfoString).
class ChessEngineListener {
public:
    virtual ~ChessEngineListener() = default;
    virtual void onBestMove(ChessEngine& engine, const BestMoveReport& report) = 0;
    virtual void onSearchInfo(ChessEngine& engine, const SearchReport& report) = 0;
    virtual void onHashFull(ChessEngine& engine, uint64_t permille) = 0;
    virtual void onDepth(ChessEngine& engine, int depth) = 0;
    virtual void onCurrentMove(ChessEngine& engine, ChessMove move, int number) = 0;
    virtual void onInfoString(ChessEngine& engine, const std::string& text) = 0;
};

// The engine's side of the events: the listener list and one raise operation per event. The
// search threads raise the search reports through it while the input thread may add or remove
// a listener: the list is read and changed under a lock, and every raise calls the listeners of
// a copy taken under it, so no callback runs with the lock held (a listener may start the next
// search from onBestMove, or take locks of its own that another thread holds while it raises).
// Once removeListener has returned, the listener is called no more: it waits for the raises
// still calling from their copies.
class ChessEngineNotifier {
public:
    // More listeners than this are not kept (the module and a test or tool are all there are).
    static constexpr size_t MaxListeners = 8;

    void addListener(ChessEngineListener* listener) {
        std::lock_guard<std::mutex> lock(listenerMutex);
        if (listeners.size() < MaxListeners) listeners.push_back(listener);
    }
    // Not from inside a callback, which would wait for itself.
    void removeListener(ChessEngineListener* listener) {
        std::unique_lock<std::mutex> lock(listenerMutex);
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
        raisesDone.wait(lock, [&] { return raisesRunning == 0; });
    }

    void notifyBestMove(const BestMoveReport& report);
    void notifySearchInfo(const SearchReport& report);
    void notifyHashFull(uint64_t permille);
    void notifyDepth(int depth);
    void notifyCurrentMove(ChessMove move, int number);
    void notifyInfoString(const std::string& text);

protected:
    ChessEngineNotifier() = default;
    ~ChessEngineNotifier() = default;

private:
    // Calls `raise` for each listener of the list as it stands now; allocates nothing.
    template <typename Raise>
    void forEachListener(Raise raise) {
        ChessEngineListener* copy[MaxListeners];
        size_t count;
        {
            std::lock_guard<std::mutex> lock(listenerMutex);
            count = listeners.size();
            std::copy(listeners.begin(), listeners.end(), copy);
            ++raisesRunning;
        }
        for (size_t i = 0; i < count; ++i) raise(*copy[i]);
        {
            std::lock_guard<std::mutex> lock(listenerMutex);
            --raisesRunning;
        }
        raisesDone.notify_all();
    }

    std::mutex listenerMutex;
    std::condition_variable raisesDone;
    int raisesRunning = 0;
    std::vector<ChessEngineListener*> listeners;
};

}  // namespace Tovrin
