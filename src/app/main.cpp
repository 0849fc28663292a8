#include "core/CacheManager.h"
#include "core/FileManager.h"
#include "platform/Configuration.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QLabel>
#include <QTimer>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName("lumora");

    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption shots("screenshots", "Write screenshots of the screens into DIR, then quit.", "DIR");
    parser.addOption(shots);
    parser.process(app);

    FileManager::createInfoFolder();
    CacheManager::allValue(); // creates the cache file on a fresh installation

    QLabel window(QStringLiteral("雾屿"));
    window.setAlignment(Qt::AlignCenter);
    window.setFixedSize(375, 667);
    window.show();

    if (parser.isSet(shots)) {
        const QString dir = parser.value(shots);
        QTimer::singleShot(500, &app, [&] {
            QDir().mkpath(dir);
            window.grab().save(QDir(dir).filePath("start.png"));
            app.quit();
        });
    }
    return app.exec();
}
