/*
 * Picks one tool or informational text by the first argument after the program path and reduces
 * its outcome to a CommandLineResult. The tools receive the whole argument list and check their
 * own parameters, so the dispatcher looks only at the word. A tool's false becomes Rejected, which
 * covers a missing book or unloaded tables as well as bad arguments.
 */
#include "tools/command_line.h"

#include "app/output.h"
#include "tools/chess_tools.h"
#include "tools/perft_tool.h"
#include "tools/probe_book.h"
#include "tools/probe_tb.h"

namespace Tovrin {

std::string idLine() { return std::string(programName) + " " + programVersion + " by " + programAuthor; }

void printHelp() {
    const std::string n = programName;
    writeRaw(idLine() + "\n" + programLicence + "\n\n" +
             n + " -testsuite HASH_SIZE NB_THREADS {depth|time} VALUE FILENAME.epd\n" +
             n + " -perft DEPTH [-fen \"FEN_STRING\"]\n" +
             n + " -perftd DEPTH [-fen \"FEN_STRING\"]\n" +
             n + " -divide DEPTH [-fen \"FEN_STRING\"]\n" +
             n + " -benchmark HASH_SIZE NB_THREADS {depth|time} VALUE [FILENAME.epd]\n" +
             n + " -probetb \"FEN_STRING\"\n" +
             n + " -probebook \"FEN_STRING\"\n");
}

CommandLineResult dispatchCommandLine(ChessEngine& engine, const ChessConfig& config,
                                      const std::vector<std::string>& arguments) {
    // The program path counts as one argument, so a size of 1 means no tool was named; returning
    // here also keeps arguments[1] in range.
    if (arguments.size() < 2) return CommandLineResult::None;
    const std::string& word = arguments[1];
    // Stays true for the help and version texts, which cannot be rejected and so end as Done.
    bool accepted = true;
    if (word == "-help" || word == "-h" || word == "--help") {
        printHelp();
    } else if (word == "--version") {
        writeRaw(idLine() + "\n\n");
    } else if (word == "-perftd" || word == "-perft" || word == "-divide") {
        accepted = runPerftCommand(engine, arguments);
    } else if (word == "-testsuite") {
        bool ran = false;
        accepted = runTestSuiteCommand(engine, config, arguments, ran);
        // Testing accepted first keeps bad arguments, which may leave ran false, as Rejected
        // instead of Failed.
        if (accepted && !ran) return CommandLineResult::Failed;
    } else if (word == "-benchmark") {
        accepted = runBenchmarkCommand(engine, config, arguments);
    } else if (word == "-probetb") {
        accepted = runProbeTbCommand(engine, config, arguments);
    } else if (word == "-probebook") {
        accepted = runProbeBookCommand(engine, config, arguments);
    } else {
        writeRaw("Unknown command line parameter '" + word + "'\n");
        accepted = false;
    }
    return accepted ? CommandLineResult::Done : CommandLineResult::Rejected;
}

}  // namespace Tovrin
