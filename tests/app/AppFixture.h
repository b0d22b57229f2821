#pragma once

#include "app/AboutBox.h"
#include "app/AppEnvironment.h"
#include "app/Main.h"
#include "app/MainWindow.h"
#include "platform/ScriptedDialogs.h"
#include "platform/ScriptedPort.h"
#include "platform/VirtualRuntime.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::test {

// Every byte of a file (empty when it cannot be read).
inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The register fields of each sample line of a data log (after its six header lines), blanks
// trimmed; a field left blank is an empty text.
inline std::vector<QStringList> LogSampleFields(const std::string& path) {
    std::vector<QStringList> samples;
    const QStringList lines = QString::fromStdString(FileBytes(path)).split(QStringLiteral("\r\n"));
    for (qsizetype i = 6; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        QStringList fields = lines[i].split(u'\t').mid(3);
        for (QString& field : fields)
            field = field.trimmed();
        samples.push_back(fields);
    }
    return samples;
}

// The whole application on the virtual clock and a scripted board, in a temporary program folder.
class AppFixture : public ::testing::Test {
protected:
    // Its last byte is the CRC of the first seven.
    static constexpr std::uint8_t RomId[8] = {0x28, 0x5A, 0x3C, 0x01, 0x00, 0x00, 0x12, 0xF4};
    static constexpr const char* RomIdText = "28 5A 3C 01 00 00 12 F4 ";
    // Another chip's valid ID: the fixture's with its last serial byte and CRC changed.
    static constexpr const char* OtherRomIdText = "28 5A 3C 01 00 00 13 AA ";
    void PutInAnotherChip() {
        memory[0x7E] = 0x13;
        memory[0x7F] = 0xAA;
    }

    AppFixture() {
        for (int i = 0; i < 8; ++i)
            memory[static_cast<std::size_t>(0x78 + i)] = RomId[i];
        port.SetResponder(ScriptedPort::Board(memory));
    }

    // Builds the windows and runs the program's start (splash, Load, main window shown).
    void Start() {
        Build();
        Main(*about, *form, runtime);
    }
    void Build() {
        about = std::make_unique<AboutBox>(dialogs, env.twips, ExecutablePath(folder, "quorvel"));
        form = std::make_unique<MainWindow>(env, *about);
    }

    std::string Ini() const { return folder + "/QUORVEL.ini"; }

    // Lets virtual time pass in small steps until `done`, for at most `limitSeconds`.
    void RunUntil(const std::function<bool()>& done, double limitSeconds = 60) {
        const double end = runtime.NowSeconds() + limitSeconds;
        while (!done() && runtime.NowSeconds() < end)
            runtime.Advance(0.005);
        ASSERT_TRUE(done()) << "condition not reached in " << limitSeconds << " s";
    }
    static std::string ReadFile(const std::string& path) { return FileBytes(path); }
    static void WriteFile(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    template <class T> T* Find(const char* name) const {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
    QAction* Action(const char* name) const { return Find<QAction>(name); }

    std::vector<ScriptedPort::Bytes> SentFrames() const {
        std::vector<ScriptedPort::Bytes> frames;
        for (const auto& frame : port.Frames())
            frames.push_back(frame.bytes);
        return frames;
    }
    static ScriptedPort::Bytes Frame(std::uint8_t command, std::uint8_t address, std::uint8_t value = 0) {
        return {0xAA, command, address, value, 0x00};
    }
    static std::vector<ScriptedPort::Bytes> RomIdFrames() {
        std::vector<ScriptedPort::Bytes> frames;
        for (std::uint8_t address = 0x78; address <= 0x7F; ++address)
            frames.push_back(Frame('P', address));
        return frames;
    }

    static void SendMouse(QWidget* widget, QEvent::Type type, QPoint pos,
                          Qt::MouseButton button = Qt::NoButton) {
        const Qt::MouseButtons buttons =
            type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
        QMouseEvent event(type, QPointF(pos), QPointF(widget->mapToGlobal(pos)), button, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    static void Hover(QWidget* widget, QPoint pos) { SendMouse(widget, QEvent::MouseMove, pos); }
    static void Click(QWidget* widget) {
        const QPoint centre = widget->rect().center();
        SendMouse(widget, QEvent::MouseButtonPress, centre, Qt::LeftButton);
        SendMouse(widget, QEvent::MouseButtonRelease, centre, Qt::LeftButton);
    }

    QTemporaryDir dir;
    std::string folder = dir.path().toStdString();
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(256);
    VirtualRuntime runtime;
    ScriptedPort port{runtime};
    ScriptedDialogs dialogs;
    int exitCalls = 0;
    std::vector<std::string> helpOpened;
    bool helpViewerStarts = true;
    // What "Choose Port" finds on this computer, and the settings' device names it was asked about.
    std::vector<SerialDeviceEntry> serialDevices;
    std::vector<std::vector<std::string>> listedWith;
    AppEnvironment env{runtime,
                       port,
                       dialogs,
                       folder,
                       "quorvel",
                       Twips(96.0),
                       [this] { ++exitCalls; },
                       [this](const std::string& path) {
                           helpOpened.push_back(path);
                           return helpViewerStarts;
                       },
                       {},
                       [this](const std::vector<std::string>& alsoThese) {
                           listedWith.push_back(alsoThese);
                           return serialDevices;
                       }};
    std::unique_ptr<AboutBox> about;
    std::unique_ptr<MainWindow> form;
};

} // namespace quorvel::test
