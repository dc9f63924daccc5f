// The module's start-up: log, configuration, log channels, banner, tables, SMP mode, then the
// command line or the id line.
#include "app/command_line.h"
#include "app/logger.h"
#include "core/bitboard.h"
#include "protocol/module.h"
#include "protocol/output.h"

namespace Tovrin {

// Returns false only when the command line was handled and did not ask for help. Help returns true
// with quitRequested set; a normal start returns true with quitRequested clear, after the id line
// is sent.
bool ChessModule::startUp(const std::vector<std::string>& arguments) {
    guiLogChannel = logger.addChannel("GUI");
    logger.setChannelEnabled(LogWarning, true);
    logger.setChannelEnabled(LogError, true);
    logger.setOn(false);

    logger.openLogFile();

    if (!readConfiguration(config))
        LogLine(LogWarning) << "Config file " << configFileName << " not found, using default parameters";

    logger.applyLogLevel(config.logLevel);

    LogLine(LogInfo) << programName << " " << programVersion << " " << architectureName << " ";
    LogLine(LogInfo) << buildDateLine();
    LogLine(LogInfo) << compilerLine();

    quitRequested = false;
    // Must come before dispatchCommandLine and any search, because bishopAttacks and rookAttacks
    // read these arrays without checking them.
    initSliderTables();

    if (config.smpMode == "lazy") {
        engine.threadType = 1;
        LogLine(LogInfo) << "using Lazy SMP";
    } else {
        // Any value but "lazy" ends here and is overwritten, so config names the mode in use.
        config.smpMode = "ybwc";
        engine.threadType = 0;
        LogLine(LogInfo) << "using YBWC";
    }

    bool showHelp = false;
    if (dispatchCommandLine(*this, arguments, showHelp)) {
        if (showHelp) printHelp();
        quitRequested = true;
        return showHelp;
    }
    send(idLine());
    return true;
}

}  // namespace Tovrin
