#pragma once

#include "AppFixture.h"
#include "RomId.h"
#include "app/Settings.h"
#include "platform/QtRuntime.h"
#include "platform/QtSerialPort.h"
#include "support/SimProcess.h"

#include <QLabel>
#include <cstdio>
#include <fstream>
#include <string>

namespace quorvel::test {

// The simulated chip's ROM ID as the program shows it.
inline std::string ExpectedRomIdText() {
    std::string text;
    for (std::uint8_t byte : sim::DefaultRomId()) {
        char pair[4];
        std::snprintf(pair, sizeof pair, "%02X ", byte);
        text += pair;
    }
    return text;
}

// The whole program on the real event loop and port, in a folder of its own whose settings map
// port 1 to the simulated board's link; `settings` are more lines for the file.
struct Program {
    explicit Program(const SimProcess& sim, const std::string& settings = {}) {
        std::ofstream(ini, std::ios::binary) << "[Ports]\r\n1=" << sim.Link() << "\r\n" << settings;
    }
    QTemporaryDir dir;
    std::string folder = dir.path().toStdString();
    std::string ini = folder + "/QUORVEL.ini";
    QtRuntime runtime;
    ScriptedDialogs dialogs;
    QtSerialPort port{PortsSectionResolver(ini)};
    int exits = 0;
    AppEnvironment env{
        runtime,
        port,
        dialogs,
        folder,
        "quorvel",
        Twips(96.0),
        [this] { ++exits; },
        {},
        {},
        [](const std::vector<std::string>& alsoThese) { return ListSerialDevices(alsoThese); }};
    AboutBox about{dialogs, env.twips, ExecutablePath(folder, "quorvel")};
    MainWindow form{env, about};
    std::string RomIdCaption() const {
        return form.findChild<QLabel*>(QStringLiteral("lblRomId"))->text().toStdString();
    }
};

} // namespace quorvel::test
