#pragma once

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <signal.h>
#include <string>

namespace quorvel::test {

// The simulated board as a child process, serving on a pseudo-terminal reached through a link in
// a temporary folder. End-to-end tests open that link as their serial port.
class SimProcess {
public:
    explicit SimProcess(const QStringList& extraArguments = {}) {
        m_link = m_dir.filePath(QStringLiteral("board"));
        QStringList arguments{QStringLiteral("--link"), m_link};
        arguments << extraArguments;
        m_process.setProgram(QStringLiteral(QUORVEL_SIM_PATH));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return;
        // The first line of its output is the device; the link exists once it is printed.
        QElapsedTimer waited;
        waited.start();
        while (!m_process.canReadLine() && waited.elapsed() < 5000)
            m_process.waitForReadyRead(100);
        m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed().toStdString();
        while (!QFileInfo::exists(m_link) && waited.elapsed() < 5000)
            QThread::msleep(10);
    }
    ~SimProcess() { Stop(); }

    bool Running() const { return m_process.state() == QProcess::Running && !m_device.empty(); }
    // Each further line of its output, as the event loop delivers it (a board that comes back
    // prints its new device).
    void OnLine(std::function<void(const std::string&)> handler) {
        QObject::connect(
            &m_process, &QProcess::readyReadStandardOutput, [this, handler = std::move(handler)] {
                while (m_process.canReadLine())
                    handler(QString::fromLocal8Bit(m_process.readLine()).trimmed().toStdString());
            });
    }
    std::string Link() const { return m_link.toStdString(); }
    std::string Device() const { return m_device; }
    QString Folder() const { return m_dir.path(); }

    // The board is unplugged: the process dies at once and its end of the terminal closes.
    void Vanish() {
        if (m_process.state() == QProcess::Running) {
            ::kill(static_cast<pid_t>(m_process.processId()), SIGKILL);
            m_process.waitForFinished(5000);
        }
    }
    void Stop() {
        if (m_process.state() == QProcess::Running) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }

private:
    QTemporaryDir m_dir;
    QString m_link;
    QProcess m_process;
    std::string m_device;
};

} // namespace quorvel::test
