#include <string>
#include <vector>

#include "protocol/module.h"

int main(int argc, char* argv[]) {
    std::vector<std::string> arguments(argv, argv + argc);
    int status;
    {
        Tovrin::ChessModule module;
        const bool runLoop = module.startUp(arguments);
        if (runLoop) module.runInputLoop();
        module.shutdown();
        // Protocol mode and a rejected command line end with 0; a completed tool, the help and
        // the version text with 1.
        status = runLoop ? 0 : 1;
    }
    return status;
}
