// "-testsuite": searches every position of an EPD file and checks the move against the file's
// "bm" (best move) or "am" (avoid move) operation.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/logger.h"
#include "core/movetext.h"
#include "core/text_format.h"
#include "app/output.h"
#include "search/search_types.h"
#include "tools/chess_tools.h"

namespace Tovrin {

namespace {

bool contains(const std::vector<std::string>& words, const std::string& word) {
    for (const std::string& w : words)
        if (w == word) return true;
    return false;
}

}  // namespace

std::string epdOperation(const std::string& line, const std::string& opcode) {
    // For "... w - - bm Nf3 Nc3; id 1" and "bm" the result is "Nf3 Nc3". If the first match is not
    // delimited properly the operation counts as absent, even if a proper one follows later in the
    // line.
    const size_t pos = line.find(opcode);
    if (pos == std::string::npos || pos == 0) return "";
    if (line[pos - 1] != ' ' && line[pos - 1] != ';') return "";
    const size_t after = pos + opcode.size();
    if (after >= line.size() || line[after] != ' ') return "";
    const size_t end = line.find(';', after + 1);
    // With no closing semicolon the rest of the line is the value, including the blank after the
    // opcode; epdMoves turns that blank into an empty first word.
    if (end == std::string::npos) return line.substr(after);
    return line.substr(after + 1, end - after - 1);
}

// The marks are removed before splitting, so "Qxf7+! Nd5" gives "Qxf7" and "Nd5". The result has
// at least one element: an empty value gives one empty word, and two blanks in a row give an empty
// word between them.
std::vector<std::string> epdMoves(const std::string& value) {
    std::string cleaned;
    for (char c : value)
        if (c != '+' && c != '#' && c != '!' && c != '?') cleaned += c;
    std::vector<std::string> words;
    size_t start = 0;
    while (true) {
        const size_t blank = cleaned.find(' ', start);
        words.push_back(cleaned.substr(start, blank == std::string::npos ? std::string::npos : blank - start));
        if (blank == std::string::npos) break;
        start = blank + 1;
    }
    return words;
}

bool ChessTools::runTestSuite(const std::string& fileName, const SearchLimits& limits) {
    writeRaw(std::string("Tovrin version ") + programVersion + "\n");
    writeRaw("Test suite : " + fileName + "\n");
    std::vector<std::string> lines;
    if (!readToolLines(fileName, lines)) {
        LogLine(LogError) << "file not found : " << fileName;
        return false;
    }

    // Tool mode is switched on only after the file has been read, so the early return above has
    // nothing to undo. Every path below must reach the call that switches it off, which is why bad
    // lines use continue and not return.
    engine->setToolMode(true);
    uint64_t totalTime = 0, totalNodes = 0;
    int solved = 0, tested = 0;
    int64_t depthSum = 0;
    // The minimum starts above any depth a search is expected to report, so the first tested
    // position replaces it. If no position is tested, this start value is what the summary prints.
    int minDepth = 1024, maxDepth = 0;
    std::vector<std::string> badLines;
    for (const std::string& line : lines) {
        LogLine(LogInfo) << line;
        const std::string bestValue = epdOperation(line, "bm");
        const std::string avoidValue = epdOperation(line, "am");
        const std::vector<std::string> best = epdMoves(bestValue);
        const std::vector<std::string> avoid = epdMoves(avoidValue);
        writeRaw(line + "\n\n");
        if (bestValue.empty() && avoidValue.empty()) {
            LogLine(LogWarning) << "no bm or am in fen : " << line;
            continue;
        }

        // Entries left by the previous position could help or steer this search, so each position
        // starts from an empty table and its result does not depend on the order of the file.
        engine->clearHash();
        if (!engine->setPosition(line)) {
            LogLine(LogWarning) << "bad FEN : " << line;
            continue;
        }
        ChessBoard board = engine->getBoard();
        MoveList generated;
        // With no move generated there is nothing to search. Such a line is skipped before the
        // counters, so it lowers neither the score nor the average depth.
        if (board.generateAllMoves(generated, board.inCheck()) == 0) {
            LogLine(LogWarning) << "no possible moves : " << line;
            continue;
        }

        searchPosition(limits);
        totalTime += lastResult.timeMs;
        if (lastResult.best == 0) {
            LogLine(LogWarning) << "no moves found : " << line;
            continue;
        }
        totalNodes += lastResult.nodes;
        MoveList legal;
        // SAN depends on the other legal moves, since two like pieces that reach the same square
        // must be told apart; the list comes from the board copied before the search.
        board.generateLegalMoves(legal);
        const std::string san = moveToSan(lastResult.best, legal);
        const std::string longText = moveToLongText(lastResult.best);
        // An "am" operation takes precedence when a line has both. It is met when the move appears
        // in neither notation, while "bm" is met by either one: a file may list "Nf3" or "g1f3".
        const bool good = !avoidValue.empty() ? !contains(avoid, san) && !contains(avoid, longText)
                                              : contains(best, san) || contains(best, longText);
        if (good) {
            writeRaw("\nresult => '" + san + "' : ok\n\n");
            ++solved;
        } else {
            writeRaw("\nresult => '" + san + ", " + longText + "' : bad\n\n");
            badLines.push_back(line);
        }
        depthSum += lastResult.depth;
        minDepth = std::min(minDepth, lastResult.depth);
        maxDepth = std::max(maxDepth, lastResult.depth);
        ++tested;
    }

    // A non-zero sum proves that at least one position was tested, so the division cannot be by
    // zero. The average is cut to a whole ply: depths 10 and 13 give 23 / 2 = 11.
    const int64_t average = depthSum != 0 ? depthSum / tested : minDepth;
    std::string summary = "Time : " + formatElapsed(totalTime) + "\n" + "Total nodes : " + formatGrouped(totalNodes) +
                          "\n" + "Speed : " + formatGrouped(totalNodes * 1000 / (totalTime + 1)) + " nodes/s\n" +
                          "Depth : min = " + std::to_string(minDepth) + ", max = " + std::to_string(maxDepth) +
                          ", average = " + std::to_string(average) + "\n" + "Score : " + std::to_string(solved) +
                          " / " + std::to_string(tested) + "\n" + "\nBad results : \n\n";
    for (const std::string& line : badLines) summary += line + "\n";
    writeRaw(summary);
    engine->setToolMode(false);
    return true;
}

bool runTestSuiteCommand(ChessEngine& engine, const ChessConfig& config, const std::vector<std::string>& args,
                         bool& ran) {
    // Set before the checks so that the caller gets a defined value even when the arguments are
    // refused.
    ran = false;
    if (args.size() != 7 || !isIntegerText(args[2]) || !isIntegerText(args[3]) || !isIntegerText(args[5]) ||
        (args[4] != "depth" && args[4] != "time")) {
        writeRaw("bad parameter\n");
        return false;
    }
    const int hashMb = textToInt(args[2]);
    const int threads = textToInt(args[3]);
    const int value = textToInt(args[5]);

    // The object registers with the engine here and unregisters when the function returns, so its
    // progress lines and lastResult cover just this run. The engine has to be prepared before the
    // suite starts searching.
    ChessTools tools(engine);
    prepareToolEngine(engine, config, hashMb, threads);
    ran = tools.runTestSuite(args[6], toolSearchLimits(args[4] == "time", value));
    return true;
}

}  // namespace Tovrin
