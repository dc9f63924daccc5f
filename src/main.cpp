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
        // Scripts tell success from failure by the status: 0 for a protocol session, a finished
        // tool, the help and the version text; 1 for a rejected command line or a failed tool.
        status = outcome == Tovrin::StartUpOutcome::RunProtocol || outcome == Tovrin::StartUpOutcome::ToolDone ? 0 : 1;
    }
    return status;
}
