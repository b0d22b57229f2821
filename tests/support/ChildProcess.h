#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <signal.h>
#include <string>

namespace quorvel::test {

// One of the programs (quorvel, quorvel-log) as a child process, its output gathered while it runs,
// for what only a whole process shows: signals, exit status, locks left behind.
class ChildProcess {
public:
    ChildProcess(const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        m_process.setProcessEnvironment(environment);
        m_process.start(program, arguments);
        m_process.waitForStarted(5000);
        m_pid = static_cast<pid_t>(m_process.processId());
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess() {
        if (m_process.state() == QProcess::Running) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    bool Running() const { return m_process.state() == QProcess::Running; }
    // True once the standard output holds `text`; false when the process ends first or 20 s pass.
    bool WaitFor(const std::string& text) {
        QElapsedTimer waited;
        waited.start();
        while (m_output.find(text) == std::string::npos && Running() && waited.elapsed() < 20000) {
            m_process.waitForReadyRead(100);
            m_output += m_process.readAllStandardOutput().toStdString();
        }
        return m_output.find(text) != std::string::npos;
    }
    void Signal(int number) const { ::kill(m_pid, number); }
    // The exit status; -1 when a signal ended the process or it did not end within 20 s.
    int Wait() {
        if (!m_process.waitForFinished(20000))
            return -1;
        m_errors += m_process.readAllStandardError().toStdString();
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    pid_t Pid() const { return m_pid; }
    // The standard error, once Wait has returned.
    const std::string& Errors() const { return m_errors; }

private:
    QProcess m_process;
    pid_t m_pid = 0;
    std::string m_output;
    std::string m_errors;
};

} // namespace quorvel::test
