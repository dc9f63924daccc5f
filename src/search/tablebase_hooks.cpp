#include "search/tablebase_hooks.h"

namespace Tovrin {

int largestTablebase() { return 0; }

bool probeWdl(const ChessBoard&, int& wdl) {
    wdl = 0;
    return false;
}

bool probeRoot(const ChessBoard&, MoveList&) { return false; }

}  // namespace Tovrin
