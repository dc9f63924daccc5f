// A whole protocol session inside the process: the input's lines go one by one to the module,
// as a GUI would send them. The first line chooses the protocol, as it does for the program.
//
// Beyond surviving every line, the session is checked where a GUI relies on it:
// - after each "position" command the board ("printFEN", "printHashKey") is the one that its
//   moves lead to, worked out here by matching each move's text against the legal moves;
// - every best move, ponder move and move of a reported line is legal where it is played.
//
// The searches are kept small and synchronous so that an input runs fast and the same way each
// time: a "go" gets a small depth or node limit appended (the line's own words are still read
// first), "go infinite" and "go ponder" are stopped after at most a few more lines, Hash,
// Threads, MultiPV and UCI_Elo are clamped, and deep perfts are cut down. An input's searches
// are stopped after three seconds (see SearchWatchdog).
//
// An xboard session is checked the same way for its best moves, hints and thinking lines. Its
// searches are kept small by a search depth of at most 2: "sd" is clamped, and set again after
// every "new", "level" and "st", because each of those replaces the kind of limit the next
// search has (a "level" alone would give searches of a whole move's share of the clock). An
// analysis ends with "exit" after at most a few more lines, "cores" and "memory" are clamped and
// "option" values bounded as in a UCI session, and "hard" is not passed on: a ponder search waits
// for the opponent's move without any limit, which only the games and the GUI runs exercise.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "app/config.h"
#include "core/movetext.h"
#include "fuzz_support.h"
#include "protocol/engine_options.h"
#include "protocol/module.h"
#include "protocol/protocol.h"
#include "protocol/words.h"
#include "search/strength_limiter.h"

using namespace Tovrin;
using TovrinFuzz::check;
using TovrinFuzz::fail;

namespace {

std::string firstWord(const std::string& line) { return line.substr(0, line.find(' ')); }

std::string hexKey(uint64_t key) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(key));
    return buffer;
}

// The texts a GUI may use for a legal move: coordinate text, and for castling the king onto
// its rook, the king's destination (standard chess only) and O-O / O-O-O.
bool moveHasText(const ChessBoard& board, ChessMove move, const std::string& token) {
    if (token == moveToCoordinateText(move, board.chess960 != 0)) return true;
    if (!Move::isCastling(move)) return false;
    const Square from = Move::from(move), rook = Move::to(move);
    const bool shortSide = rook > from;
    if (token == (shortSide ? "O-O" : "O-O-O")) return true;
    if (token == squareToText(from) + squareToText(rook)) return true;
    const Square kingTarget = (from & 56) + (shortSide ? 6 : 2);
    return board.chess960 == 0 && token == squareToText(from) + squareToText(kingTarget);
}

// The length of the move token at text[pos]: "O-O-O", "O-O", or two squares' four characters
// and a promotion letter when one follows at once. A token needs no blank after it: in
// "c7c8que" the move c7c8q is read and "ue" is the next (malformed) token. 0: no token.
size_t tokenLength(const std::string& text, size_t pos) {
    if (text.compare(pos, 5, "O-O-O") == 0) return 5;
    if (text.compare(pos, 3, "O-O") == 0) return 3;
    if (pos + 4 > text.size()) return 0;
    if (pos + 4 == text.size() || text[pos + 4] == ' ') return 4;
    return std::string("nbrq").find(text[pos + 4]) != std::string::npos ? 5 : 0;
}

// Plays moves until a token is no legal move's text; blanks after a move are skipped, but the
// list itself must start with a move.
void playMoveTexts(ChessBoard& board, const std::string& text) {
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t length = tokenLength(text, pos);
        if (length == 0) return;
        const std::string token = text.substr(pos, length);
        MoveList legal;
        ChessBoard scratch = board;
        scratch.generateLegalMoves(legal);
        ChessMove found = 0;
        for (int i = 0; i < legal.size() && !found; ++i)
            if (moveHasText(board, legal[i], token)) found = legal[i];
        if (!found) return;
        UndoRecord undo;
        board.makeMove(found, undo);
        pos = text.find_first_not_of(' ', pos + length);
        if (pos == std::string::npos) return;
    }
}

// The board a "position" command must leave, starting from the board before it.
ChessBoard expectedPosition(const std::string& line, const ChessBoard& before) {
    std::istringstream stream(line);
    std::string word;
    nextWord(stream, word);  // "position"
    ChessBoard board = before;
    if (!nextWord(stream, word)) return board;
    if (word == "startpos") {
        board.setStartPosition();
        if (nextWord(stream, word) && word == "moves") {
            const std::string moves = restOfLine(stream);
            if (moves.find_first_not_of(' ') != std::string::npos) playMoveTexts(board, moves);
        }
    } else if (word == "fen") {
        const std::string text = restOfLine(stream);
        const size_t at = text.find("moves");
        if (!board.setFen(at == std::string::npos ? text : text.substr(0, at)) || !board.isPlayable()) {
            board.setStartPosition();
            return board;
        }
        if (at == std::string::npos) return board;
        const size_t first = text.find_first_not_of(' ', std::min(text.find(' ', at), text.size()));
        if (first != std::string::npos) playMoveTexts(board, text.substr(first));
    }
    return board;
}

int clampedNumber(const std::string& text, int low, int high) { return std::clamp(textToInt(text), low, high); }

bool isPerftCommand(const std::string& command) {
    return command == "perft" || command == "perftd" || command == "divide";
}

// A deep perft is a legitimate request, but minutes long: both protocols' debug perfts are cut
// to depth 2.
std::string boundedPerft(const std::string& command, const std::string& line) {
    std::istringstream stream(line);
    std::string word, depth;
    nextWord(stream, word);
    const bool given = nextWord(stream, depth);
    return command + " " + (given && textToInt(depth) > 2 ? std::string("2") : depth);
}

// The option name of a "setoption" line, read the way the UCI handler reads it; its value in
// `value`.
std::string optionName(const std::string& line, std::string& value, bool& hasValue) {
    std::istringstream stream(line);
    std::string word, name;
    nextWord(stream, word);
    hasValue = false;
    if (!nextWord(stream, word) || word != "name") return std::string();
    hasValue = readOptionNameAndValue(stream, name, value);
    return name;
}

// The value an option is set to here. Large tables and many threads are the long runs' business;
// here they only slow down. In nodes mode a limited Elo's node count per move replaces a "go
// nodes" limit, and an Elo near the top means millions of nodes: seconds per search here, each
// input ending on the watchdog; 1500 (about 10,000 nodes) keeps every path, the unlimited 3200
// too. Each extra line of a MultiPV search is a search of its own: 42 lines of a depth-2 search
// in a middle-game position took seconds; four lines still reach every path, more lines than
// legal moves included in the endgame seeds.
std::string boundedValue(const std::string& name, const std::string& value) {
    const int number = textToInt(value);
    if (name == "Hash") return std::to_string(clampedNumber(value, 1, 4));
    if (name == "Threads") return std::to_string(clampedNumber(value, 1, 2));
    if (name == "UCI_Elo" && number > 1500 && number < ChessStrengthLimiter::MaxElo) return "1500";
    if (name == "MultiPV" && number > 4) return "4";
    return value;
}

// What both protocols' sessions share: the module started as the program starts it, and each
// input run line by line, with the carriage return of a DOS line taken off, the output dropped
// and the searches bounded by the watchdog.
class Session {
public:
    virtual ~Session() = default;

    void run(const std::vector<std::string>& lines) {
        watchdog.arm();
        begin();
        for (size_t i = 1; i < lines.size(); ++i) {
            std::string line = lines[i];
            if (!line.empty() && line.back() == '\r') line.pop_back();
            feed(line);
            TovrinFuzz::CapturedStdout::instance().discard();
        }
        end();
        watchdog.disarm();
        TovrinFuzz::CapturedStdout::instance().discard();
    }

protected:
    // `protocolLines` are what a GUI sends first to choose and start its protocol.
    explicit Session(std::initializer_list<const char*> protocolLines) {
        TovrinFuzz::scratchDir();
        TovrinFuzz::CapturedStdout::instance();
        if (module.startUp({"tovrin"}) != StartUpOutcome::RunProtocol) fail("the module did not start");
        for (const char* line : protocolLines) module.processLine(line);
    }

    virtual void begin() = 0;                         // the state every input starts from
    virtual void feed(const std::string& line) = 0;  // one line of the input
    virtual void end() = 0;                           // ends what the input left running

    ChessModule module;
    TovrinFuzz::MoveChecker checker;
    TovrinFuzz::SearchWatchdog watchdog{module.engine, std::chrono::seconds(3)};
};

class UciSession : public Session {
public:
    UciSession() : Session({"uci"}) {
        module.engine.addListener(&checker);
        module.processLine("setoption name Hash value 1");
        // Files for seeds to name: the shared book and a small personality.
        const std::string shared = TovrinFuzz::sharedDir();
        if (!shared.empty()) {
            const std::string book = shared + "/books/gnuchess-book.bin";
            std::error_code error;
            std::filesystem::create_symlink(book, TovrinFuzz::scratchDir() + "/book.bin", error);
        }
        const std::string personality = "PawnValueMid=90\nKingSafetyOwn=150\nRandomness=10\n";
        TovrinFuzz::writeScratchFile("personality.ini", reinterpret_cast<const uint8_t*>(personality.data()),
                                     personality.size());
        TovrinFuzz::CapturedStdout::instance().discard();
    }

private:
    void begin() override { module.processLine("ucinewgame"); }

    // The settings go back at the end of the input that changed them, not at the start of the
    // next: a table or threads still allocated when an input returns look to libFuzzer like a
    // leak, and it runs that input a second time to check.
    void end() override {
        endOpenSearch();
        restoreSettings();
    }

    // The options the last input set go back to what the next input expects (only those: some,
    // like Threads and Hash, rebuild the threads or the table).
    void restoreSettings() {
        static const char* const Defaults[][2] = {
            {"Hash", "1"},
            {"Threads", "1"},
            {"MultiPV", "1"},
            {"Ponder", "false"},
            {"OwnBook", "false"},
            {"UsePersonality", "false"},
            {"UCI_Chess960", "false"},
            {"UCI_LimitStrength", "false"},
            {"LimitStrengthMode", "speed"},
            {"SMPMode", "ybwc"},
            {"NullMovePruning", "true"},
            {"LateMoveReduction", "true"},
            {"DrawScore", "0"},
        };
        for (const auto& [name, value] : Defaults)
            if (changedOptions.count(name)) module.processLine(std::string("setoption name ") + name + " value " + value);
        changedOptions.clear();
    }

    void endOpenSearch() {
        if (module.engine.isSearching()) module.processLine("stop");
        module.engine.waitForSearch();
        openSearchLines = -1;
    }

    void feed(const std::string& line) override {
        const std::string command = firstWord(line);
        // An open "go infinite" or "go ponder" gets a few lines, then a "stop".
        if (openSearchLines >= 0 && ++openSearchLines > 3) endOpenSearch();

        if (command == "go") {
            go(line);
        } else if (command == "position") {
            endOpenSearch();
            position(line);
        } else if (command == "setoption") {
            module.processLine(clampedOption(line));
        } else if (isPerftCommand(command)) {
            module.processLine(boundedPerft(command, line));
        } else {
            module.processLine(line);
            if (command == "stop" || command == "ponderhit" || command == "ucinewgame") endOpenSearch();
        }
        if (openSearchLines < 0) module.engine.waitForSearch();
    }

    void go(const std::string& line) {
        endOpenSearch();
        checker.root = module.engine.positionSnapshot();
        std::istringstream stream(line);
        std::string word, value;
        bool infinite = false, ponder = false, byNodes = false;
        int depth = 1, nodes = 0;
        while (nextWord(stream, word)) {
            if (word == "infinite") infinite = true;
            if (word == "ponder") ponder = true;
            if ((word == "depth" || word == "nodes") && nextWord(stream, value)) {
                if (word == "depth") depth = clampedNumber(value, 1, 2);
                if (word == "nodes") byNodes = true, nodes = clampedNumber(value, 1, 1000);
            }
        }
        // The " 0" takes the place of a value that a last word of the line may still wait for.
        std::string bounded = line;
        if (!infinite) bounded += byNodes ? " 0 nodes " + std::to_string(nodes) : " 0 depth " + std::to_string(depth);
        module.processLine(bounded);
        openSearchLines = (infinite || ponder) ? 0 : -1;
    }

    void position(const std::string& line) {
        const ChessBoard before = module.engine.positionSnapshot();
        module.processLine(line);
        const ChessBoard expected = expectedPosition(line, before);
        auto& output = TovrinFuzz::CapturedStdout::instance();
        output.discard();
        module.processLine("printFEN");
        module.processLine("printHashKey");
        const std::string shown = output.take();
        const std::string wanted = expected.getFen() + "\n" + hexKey(expected.computeKey()) + "\n";
        check(shown == wanted, "after \"" + line + "\" the engine shows\n" + shown + "instead of\n" + wanted);
    }

    std::string clampedOption(const std::string& line) {
        std::string value;
        bool hasValue = false;
        // The handler matches names whatever their case: the clamps go by the option found.
        const EngineOption* option = findOption(optionName(line, value, hasValue));
        if (!hasValue || !option) return line;
        const std::string name = option->name;
        changedOptions.insert(name);
        const std::string bounded = boundedValue(name, value);
        return bounded == value ? line : "setoption name " + name + " value " + bounded;
    }

    int openSearchLines = -1;  // lines since an open search began; -1: none open
    std::set<std::string> changedOptions;
};

class CecpSession : public Session {
public:
    CecpSession() : Session({"xboard", "protover 2"}) {
        // The checker hears each best move before the protocol plays it into the game, so the
        // game board is still the position the search started from (for a ponder search, the
        // board with the hint played).
        module.engine.removeListener(module.protocol.get());
        module.engine.addListener(&checker);
        module.engine.addListener(module.protocol.get());
        checker.rootFromEngine = true;
        module.engine.setHashSize(1);
        TovrinFuzz::CapturedStdout::instance().discard();
    }

private:
    void begin() override {
        depth = 2;
        for (const char* line : {"easy", "cores 1", "new", "sd 2"}) module.processLine(line);
    }

    void end() override {
        endAnalysis();
        restoreSettings();
    }

    // As in a UCI session, the settings the input changed go back at its end.
    void restoreSettings() {
        static const char* const Defaults[][2] = {
            {"memory", "memory 1"},
            {"MultiPV", "option MultiPV=1"},
            {"UsePersonality", "option UsePersonality=0"},
            {"UCI_LimitStrength", "option UCI_LimitStrength=0"},
            {"LimitStrengthMode", "option LimitStrengthMode=speed"},
            {"SMPMode", "option SMPMode=ybwc"},
            {"DrawScore", "option DrawScore=0"},
        };
        for (const auto& [name, line] : Defaults)
            if (changedSettings.count(name)) module.processLine(line);
        changedSettings.clear();
    }

    // "option NAME=VALUE" with the value bounded as a UCI session bounds it.
    std::string boundedOption(const std::string& line) {
        const std::string text = line.substr(std::min(line.size(), line.find(' ') + 1));
        const size_t equals = text.find('=');
        const EngineOption* option = findOption(text.substr(0, equals));
        if (!option || equals == std::string::npos) return line;
        changedSettings.insert(option->name);
        const std::string value = text.substr(equals + 1);
        const std::string bounded = boundedValue(option->name, value);
        return bounded == value ? line : std::string("option ") + option->name + "=" + bounded;
    }

    void endAnalysis() {
        if (analysisLines >= 0) module.processLine("exit");
        analysisLines = -1;
        module.engine.waitForSearch();
    }

    void feed(const std::string& line) override {
        const std::string command = firstWord(line);
        if (analysisLines >= 0 && ++analysisLines > 3) endAnalysis();

        std::istringstream stream(line);
        std::string word, value;
        nextWord(stream, word);
        const bool hasValue = nextWord(stream, value);
        if (command == "hard") return;
        if (command == "sd" && hasValue) {
            depth = clampedNumber(value, 1, 2);
            module.processLine("sd " + std::to_string(depth));
        } else if (command == "cores" && hasValue) {
            module.processLine("cores " + std::to_string(clampedNumber(value, 1, 2)));
        } else if (command == "memory" && hasValue) {
            changedSettings.insert("memory");
            module.processLine("memory " + boundedValue("Hash", value));
        } else if (command == "option") {
            module.processLine(boundedOption(line));
        } else if (isPerftCommand(command)) {
            module.processLine(boundedPerft(command, line));
        } else {
            module.processLine(line);
            if (command == "new" || command == "level" || command == "st") module.processLine("sd " + std::to_string(depth));
        }
        if (command == "analyze") analysisLines = 0;
        if (command == "exit") analysisLines = -1;
        if (analysisLines < 0) module.engine.waitForSearch();
    }

    int analysisLines = -1;  // lines since an analysis began; -1: none open
    int depth = 2;           // the search depth the input last asked for, at most 2
    std::set<std::string> changedSettings;  // option names, and "memory"
};

std::vector<std::string> splitLines(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += static_cast<char>(data[i]);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = splitLines(data, size);
    if (lines.empty()) return 0;
    // The protocol word: each protocol has a session of its own, kept for the whole run and
    // reset per input.
    std::string protocol = firstWord(lines[0]);
    if (!protocol.empty() && protocol.back() == '\r') protocol.pop_back();
    if (protocol == "uci") {
        static Session* session = new UciSession;
        session->run(lines);
    } else if (protocol == "xboard") {
        static Session* session = new CecpSession;
        session->run(lines);
    }
    return 0;
}
