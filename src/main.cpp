#include <string>
#include <vector>

#include "protocol/module.h"

int main(int argc, char* argv[]) {
    std::vector<std::string> arguments(argv, argv + argc);
    int status = 0;
    {
        Tovrin::ChessModule module;
        const Tovrin::StartUpOutcome outcome = module.startUp(arguments);
        if (outcome == Tovrin::StartUpOutcome::RunProtocol) module.runInputLoop();
        module.shutdown();
        // Protocol mode and a rejected command line end with 0; a completed tool, the help and
        // the version text with 1.
        status = outcome == Tovrin::StartUpOutcome::ToolDone ? 1 : 0;
    }
    return status;
}
