// The module's start-up: log, configuration, log channels, banner, tables, SMP mode, then the
// command line or the id line.
#include "app/logger.h"
#include "app/output.h"
#include "core/bitboard.h"
#include "protocol/engine_options.h"
#include "protocol/module.h"
#include "tools/command_line.h"

namespace Tovrin {

StartUpOutcome ChessModule::startUp(const std::vector<std::string>& arguments) {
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
    initSliderTables();

    // The record as the options announce it (a mode other than the two words is the first), for
    // the protocols and the command-line tools alike.
    boundConfiguration(config);
    engine.setSMPMode(config.smpMode == "lazy" ? SMPMode::Lazy : SMPMode::YBWC);

    switch (dispatchCommandLine(engine, config, arguments)) {
        case CommandLineResult::None:
            send(idLine());
            return StartUpOutcome::RunProtocol;
        case CommandLineResult::Done:
            quitRequested = true;
            return StartUpOutcome::ToolDone;
        case CommandLineResult::Failed:
            quitRequested = true;
            return StartUpOutcome::ToolFailed;
        case CommandLineResult::Rejected:
            printHelp();
            quitRequested = true;
            return StartUpOutcome::CommandLineRejected;
    }
    return StartUpOutcome::CommandLineRejected;
}

}  // namespace Tovrin
