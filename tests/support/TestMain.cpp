#include "TestHelpers.h"
#include "TestRegistry.h"

#include <QCoreApplication>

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
#include <cstring>

int main(int argc, char** argv) {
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
    // `tests_x ClassName [qtest args]` runs one class.
    const char* only = nullptr;
    std::vector<char*> args(argv, argv + argc);
    if (argc > 1 && argv[1][0] != '-') {
        only = argv[1];
        args.erase(args.begin() + 1);
    }
    int failures = 0;
    for (auto& [name, make] : testsupport::registeredTests()) {
        if (only && std::strcmp(only, name) != 0) continue;
        QObject* t = make();
        failures += QTest::qExec(t, int(args.size()), args.data());
        delete t;
    }
    return failures > 0 ? 1 : 0;
}
