#include "Options.h"
#include "PtyServer.h"
#include "ShutdownSignal.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace quorvel::sim;

    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto options = ParseOptions(args, error);
    if (!options) {
        std::cerr << "quorvel-sim: " << error << "\nTry quorvel-sim --help.\n";
        return 2;
    }
    if (options->help) {
        std::cout << HelpText();
        return 0;
    }
    if (options->version) {
        std::cout << "quorvel-sim (Quorvel Monitor) " << QUORVEL_VERSION << '\n';
        return 0;
    }

    ShutdownSignal::Install();
    PtyServer server(*options);
    if (!server.Start(error)) {
        std::cerr << "quorvel-sim: " << error << '\n';
        return 1;
    }
    // Scripts wait for this first line to learn which device to open.
    std::cout << server.DevicePath() << std::endl;
    std::cerr << "quorvel-sim: serving " << server.DevicePath() << " at speed " << options->speed << '\n';
    const int exitCode = server.Run();
    // Lets a script that started the board see whether a program talked to it.
    std::cerr << "quorvel-sim: " << server.FramesReceived() << " frames received\n";
    return exitCode;
}
