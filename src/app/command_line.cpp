/*
 * Picks one command-line tool by exact match of the first argument, hands it the whole argument
 * list, and writes the version and usage texts. The caller gets two answers back: whether there
 * was a word to act on, and whether the usage text is still due.
 */
#include "app/command_line.h"

#include "app/config.h"
#include "protocol/module.h"
#include "protocol/output.h"
#include "tools/chess_tools.h"
#include "tools/probe_book.h"
#include "tools/probe_tb.h"

namespace Tovrin {

std::string idLine() { return std::string(programName) + " " + programVersion + " by " + programAuthor; }

void printHelp() {
    const std::string n = programName;
    writeRaw(idLine() + "\n\n" +
             n + " -testsuite HASH_SIZE NB_THREADS {depth|time} VALUE FILENAME.epd\n" +
             n + " -perft DEPTH [-fen \"FEN_STRING\"]\n" +
             n + " -perftd DEPTH [-fen \"FEN_STRING\"]\n" +
             n + " -divide DEPTH [-fen \"FEN_STRING\"]\n" +
             n + " -benchmark HASH_SIZE NB_THREADS {depth|time} VALUE [FILENAME.epd]\n" +
             n + " -probetb \"FEN_STRING\"\n" +
             n + " -probebook \"FEN_STRING\"\n");
}

// Returns true even for an unknown word or a tool that returned false; showHelp alone tells those
// from a success.
bool dispatchCommandLine(ChessModule& module, const std::vector<std::string>& arguments, bool& showHelp) {
    showHelp = false;
    // Entry 0 is the program name, so {"tovrin"} has size 1 and stops here, before arguments[1] is
    // read.
    if (arguments.size() < 2) return false;
    const std::string& word = arguments[1];
    if (word == "-help" || word == "-h" || word == "--help") {
        // showHelp stays false here because the text has already been written.
        printHelp();
    } else if (word == "--version") {
        writeRaw(idLine() + "\n\n");
    } else if (word == "-perftd" || word == "-perft" || word == "-divide") {
        showHelp = !runPerftCommand(module.engine, arguments);
    } else if (word == "-testsuite") {
        showHelp = !runTestSuiteCommand(module.engine, module.config, arguments);
    } else if (word == "-benchmark") {
        showHelp = !runBenchmarkCommand(module.engine, module.config, arguments);
    } else if (word == "-probetb") {
        showHelp = !runProbeTbCommand(module.engine, module.config, arguments);
    } else if (word == "-probebook") {
        showHelp = !runProbeBookCommand(module.engine, module.config, arguments);
    } else {
        writeRaw("Unknown command line parameter '" + word + "'\n");
        showHelp = true;
    }
    return true;
}

}  // namespace Tovrin
