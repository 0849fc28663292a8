#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>

// Runs of the built application against the built demo backend.
namespace apptestkit {

// The build folder, where the application and the demo backend are.
inline QString buildFolder() {
    return QCoreApplication::applicationDirPath() + "/..";
}

inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

// The demo backend on a free port, stopped when this goes.
class DemoBackend {
public:
    // Its address, empty when it did not start.
    QString start() {
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(buildFolder() + "/tools/demo-api/lumora-demo-api", {"--port", "0"});
        if (!m_process.waitForStarted(10000)) return {};
        static const QRegularExpression listening("listening on (http://\\S+)");
        QByteArray out;
        while (!listening.match(QString::fromUtf8(out)).hasMatch() && m_process.waitForReadyRead(10000))
            out += m_process.readAllStandardOutput();
        return listening.match(QString::fromUtf8(out)).captured(1);
    }
    ~DemoBackend() {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
};

// The application offscreen, on the data folder `home`, against `base`.
inline QProcessEnvironment environment(const QString& home, const QString& base) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("LUMORA_HOME", home);
    for (const char* host : {"LUMORA_API_BASE", "LUMORA_WEB_BASE", "LUMORA_LOOKUP_BASE"})
        env.insert(host, base);
    env.insert("LUMORA_WRITE_KEY", "test-write-key-0123456789abc");
    env.insert("LUMORA_SIGN_KEY", "test-sign-key-0123456789abcd");
    env.insert("LUMORA_PASSWORD_SALT", "tstsalt8");
    return env;
}

} // namespace apptestkit
