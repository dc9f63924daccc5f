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
#include "protocol/output.h"
#include "search/search_types.h"
#include "tools/chess_tools.h"

namespace Tovrin {

namespace {

std::string alignRight(const std::string& text, size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string scoreText(int score) {
    if (score <= -MateThreshold) return "-M" + std::to_string((score + MateScore) / 2);
    if (score >= MateThreshold) return "+M" + std::to_string((MateScore - score) / 2 + 1);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s%.2f", score >= 0 ? "+" : "", score / 100.0);
    return buffer;
}

bool contains(const std::vector<std::string>& words, const std::string& word) {
    for (const std::string& w : words)
        if (w == word) return true;
    return false;
}

}  // namespace

std::string formatToolInfoLine(int multiPv, int depth, int score, const ChessMove* line, int lineLength,
                               uint64_t nodes, uint64_t timeMs, int selDepth, int bound) {
    std::string text;
    if (multiPv == 0 || multiPv == 1) {
        const char boundMark = bound == 1 ? '-' : bound == 2 ? '+' : ' ';
        text += alignRight(std::to_string(depth) + "/" + std::to_string(selDepth) + boundMark, 8) + " ";
    }
    text += formatElapsed(timeMs) + " ";
    text += alignRight(formatGrouped(nodes), 16) + " ";
    text += alignRight(formatGrouped(nodes * 1000 / (timeMs + 1)), 14) + " ";
    text += alignRight(scoreText(score), 8);
    text += "  ";
    for (int i = 0; i < lineLength; ++i) text += moveToLongText(line[i]) + " ";
    return text;
}

std::string epdOperation(const std::string& line, const std::string& opcode) {
    const size_t pos = line.find(opcode);
    if (pos == std::string::npos || pos == 0) return "";
    if (line[pos - 1] != ' ' && line[pos - 1] != ';') return "";
    const size_t after = pos + opcode.size();
    if (after >= line.size() || line[after] != ' ') return "";
    const size_t end = line.find(';', after + 1);
    if (end == std::string::npos) return line.substr(after);
    return line.substr(after + 1, end - after - 1);
}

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

bool readToolLines(const std::string& fileName, std::vector<std::string>& lines) {
    lines.clear();
    std::ifstream file(fileName);
    if (!file.is_open()) return false;
    std::string raw;
    while (std::getline(file, raw)) {
        std::string line;
        for (char c : raw)
            if (c >= 0x20 && c < 0x7F) line += c;
        if (!line.empty()) lines.push_back(line);
    }
    return true;
}

void ChessTools::onBestMove(ChessEngine&, ChessMove best, ChessMove ponder, int depth, int selDepth, uint64_t nodes,
                            uint64_t timeMs) {
    lastResult = SearchResult{best, ponder, depth, selDepth, nodes, timeMs};
}

void ChessTools::onSearchInfo(ChessEngine&, int multiPv, int depth, int score, const ChessMove* line,
                              int lineLength, uint64_t nodes, uint64_t timeMs, int selDepth, int bound, uint64_t) {
    if (quiet) return;
    const std::string text = formatToolInfoLine(multiPv, depth, score, line, lineLength, nodes, timeMs, selDepth, bound);
    writeRaw(text + "\n");
    LogLine(LogInfo) << text;
}

void ChessTools::searchPosition() {
    lastResult = SearchResult();
    engine->go(false);
    engine->waitForSearch();
}

bool ChessTools::runTestSuite(const std::string& fileName) {
    writeRaw(std::string("Tovrin version ") + programVersion + "\n");
    writeRaw("Test suite : " + fileName + "\n");
    std::vector<std::string> lines;
    if (!readToolLines(fileName, lines)) {
        LogLine(LogError) << "file not found : " << fileName;
        return false;
    }

    engine->toolMode = true;
    uint64_t totalTime = 0, totalNodes = 0;
    int solved = 0, tested = 0;
    int64_t depthSum = 0;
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

        engine->hashTable.clear();
        engine->clearGameHistory();
        ChessBoard& board = engine->getBoard();
        if (!board.setFen(line) || !board.isPlayable()) {
            LogLine(LogWarning) << "bad FEN : " << line;
            board.setStartPosition();
            continue;
        }
        MoveList generated;
        if (board.generateAllMoves(generated, board.inCheck()) == 0) {
            LogLine(LogWarning) << "no possible moves : " << line;
            continue;
        }

        searchPosition();
        totalTime += lastResult.timeMs;
        if (lastResult.bestMove == 0) {
            LogLine(LogWarning) << "no moves found : " << line;
            continue;
        }
        totalNodes += lastResult.nodes;
        MoveList legal;
        board.generateLegalMoves(legal);
        const std::string san = moveToSan(lastResult.bestMove, legal);
        const std::string longText = moveToLongText(lastResult.bestMove);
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

    const int64_t average = depthSum != 0 ? depthSum / tested : minDepth;
    std::string summary = "Time : " + formatElapsed(totalTime) + "\n" + "Total nodes : " + formatGrouped(totalNodes) +
                          "\n" + "Speed : " + formatGrouped(totalNodes * 1000 / (totalTime + 1)) + " nodes/s\n" +
                          "Depth : min = " + std::to_string(minDepth) + ", max = " + std::to_string(maxDepth) +
                          ", average = " + std::to_string(average) + "\n" + "Score : " + std::to_string(solved) +
                          " / " + std::to_string(tested) + "\n" + "\nBad results : \n\n";
    for (const std::string& line : badLines) summary += line + "\n";
    writeRaw(summary);
    engine->toolMode = false;
    return true;
}

bool runTestSuiteCommand(ChessEngine& engine, const ChessConfig& config, const std::vector<std::string>& args) {
    if (args.size() != 7 || !isIntegerText(args[2]) || !isIntegerText(args[3]) || !isIntegerText(args[5]) ||
        (args[4] != "depth" && args[4] != "time")) {
        writeRaw("bad parameter\n");
        return false;
    }
    const int hashMb = textToInt(args[2]);
    const int threads = textToInt(args[3]);
    const int value = textToInt(args[5]);

    ChessTools tools(engine);
    engine.initEngine(hashMb);
    engine.setThreads(threads);
    engine.tbProbeDepth = config.syzygyProbeDepth;
    engine.tb50MoveRule = config.syzygy50MoveRule != 0;
    engine.tbProbeLimit = config.syzygyProbeLimit;
    engine.newGame();
    engine.toolMode = true;
    if (args[4] == "time") {
        engine.limits.mode = SearchMode::MoveTime;
        engine.limits.moveTime = static_cast<uint64_t>(std::max<int64_t>(int64_t{value} * 1000, 0));
    } else {
        engine.limits.mode = SearchMode::Depth;
        engine.limits.depthLimit = std::clamp(value, 1, 127);
    }
    tools.runTestSuite(args[6]);
    return true;
}

}  // namespace Tovrin
