// quorvel-log: the data log of Quorvel Monitor with no window, for unattended battery tests.
#include "HeadlessLogger.h"
#include "LoggerArguments.h"
#include "VersionInfo.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
    // Only the arguments after the program name are parsed.
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const quorvel::LoggerParse parse = quorvel::ParseLoggerArguments(arguments);
    // Errors are checked first, so bad arguments fail even when --help is among them.
    if (!parse.error.empty()) {
        std::fprintf(stderr, "quorvel-log: %s\n", parse.error.c_str());
        return quorvel::ExitBadArguments;
    }
    if (parse.options.help) {
        std::fputs(quorvel::LoggerUsage().c_str(), stdout);
        return quorvel::ExitSuccess;
    }
    if (parse.options.version) {
        std::printf("quorvel-log %d.%d.%d\n", quorvel::version::Major, quorvel::version::Minor,
                    quorvel::version::Revision);
        return quorvel::ExitSuccess;
    }
    // The Qt application is created only once the arguments are good; the logger's event loop
    // needs it.
    QCoreApplication app(argc, argv);
    return quorvel::RunHeadlessLogger(parse.options);
}
