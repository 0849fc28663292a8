#include "TestHelpers.h"
#include "TestRegistry.h"

#include <QCoreApplication>
#include <QStringList>

// Compiled into each test program: with the widget library a widget
// application, else a GUI one (fonts and pictures, no widgets).
#if LUMORA_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#if LUMORA_TEST_APP
#include "shell/CoreHooks.h"
#endif
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // `tests_x --list-classes`: the classes this program registered, one a
    // line, for the check that each has its CTest entry.
    if (argc == 2 && std::strcmp(argv[1], "--list-classes") == 0) {
        for (const auto& test : testsupport::registeredTests())
            std::printf("%s\n", test.first);
        return 0;
    }
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("QTWEBENGINE_DISABLE_SANDBOX").isEmpty()) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").isEmpty())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    TestApplication app(argc, argv);
    testsupport::installTestDefaults();
#if LUMORA_TEST_APP
    shell::installCoreHooks();
#endif
    // `tests_x [CLASS,...] [--skip CLASS,...] [qtest args]`: the classes
    // named (every class when none is), without those skipped. A name that
    // no class registered is an error: a list kept elsewhere (the slow
    // entries of tests/CMakeLists.txt) must not go quietly stale.
    std::vector<char*> args(argv, argv + argc);
    QStringList only, skipped;
    if (args.size() > 1 && args[1][0] != '-') {
        only = QString::fromLocal8Bit(args[1]).split(u',');
        args.erase(args.begin() + 1);
    }
    for (auto it = args.begin() + 1; it != args.end(); ++it) {
        if (std::strcmp(*it, "--skip") != 0 || it + 1 == args.end()) continue;
        skipped = QString::fromLocal8Bit(*(it + 1)).split(u',');
        args.erase(it, it + 2);
        break;
    }
    QStringList registered;
    for (const auto& test : testsupport::registeredTests())
        registered << QString::fromLatin1(test.first);
    for (const QString& name : only + skipped)
        if (!registered.contains(name)) {
            qCritical("no test class %s in this program", qPrintable(name));
            return 1;
        }
    int failures = 0;
    for (auto& [name, make] : testsupport::registeredTests()) {
        const QString className = QString::fromLatin1(name);
        if ((!only.isEmpty() && !only.contains(className)) || skipped.contains(className)) continue;
        QObject* t = make();
        failures += QTest::qExec(t, int(args.size()), args.data());
        delete t;
    }
    // The application's quit steps, as when its window closes: they run on
    // aboutToQuit, which only a running event loop sends as it ends. Without
    // them the network's objects would go in the application's destructor
    // with their replies still open. (exit(), not quit(): a window that
    // refuses to close cannot hold it up.)
    QTimer::singleShot(0, &app, [] { QCoreApplication::exit(0); });
    TestApplication::exec();
    return failures > 0 ? 1 : 0;
}
