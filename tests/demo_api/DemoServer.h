#pragma once

#include <QCoreApplication>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>

namespace demokit {

// The built demo backend on a free port of 127.0.0.1, for one test class.
struct DemoServer {
    QProcess process;
    QString base;      // "http://127.0.0.1:PORT" once started
    QByteArray output; // what it printed, for the failure message

    bool start() {
        const QString program = QCoreApplication::applicationDirPath() + "/../tools/demo-api/lumora-demo-api";
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(program, {"--port", "0"});
        if (!process.waitForStarted(10000)) {
            output = program.toUtf8() + " did not start";
            return false;
        }
        static const QRegularExpression listening("listening on (http://\\S+)");
        while (!listening.match(QString::fromUtf8(output)).hasMatch() && process.waitForReadyRead(10000))
            output += process.readAllStandardOutput();
        base = listening.match(QString::fromUtf8(output)).captured(1);
        return base.startsWith("http://127.0.0.1:");
    }

    void stop() {
        if (process.state() == QProcess::NotRunning) return;
        process.kill();
        process.waitForFinished(5000);
    }

    ~DemoServer() { stop(); }
};

// The header the app sends with its access key.
inline QByteArray appHeader(const QString& ak) {
    return QStringLiteral("ak=%1&dk=test-device&v=1.7&channel=AppStore").arg(ak).toUtf8();
}

// Spins the event loop until the reply has finished (bounded); false when it
// did not.
inline bool waitFor(QNetworkReply* reply) {
    QSignalSpy done(reply, &QNetworkReply::finished);
    return reply->isFinished() || done.wait(15000);
}

} // namespace demokit
