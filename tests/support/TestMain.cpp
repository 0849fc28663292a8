#include "TestHelpers.h"
#include "TestRegistry.h"

#include <QApplication>
#include <QTest>
#include <cstring>

namespace {
std::vector<std::pair<const char*, testsupport::Factory>>& tests() {
    static std::vector<std::pair<const char*, testsupport::Factory>> t;
    return t;
}
} // namespace

int testsupport::registerTest(const char* name, Factory f) {
    tests().emplace_back(name, std::move(f));
    return int(tests().size());
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    if (qgetenv("QTWEBENGINE_DISABLE_SANDBOX").isEmpty())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").isEmpty())
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    testsupport::installTestDefaults();
    // `tests_x ClassName [qtest args]` runs one class.
    const char* only = nullptr;
    std::vector<char*> args(argv, argv + argc);
    if (argc > 1 && argv[1][0] != '-') {
        only = argv[1];
        args.erase(args.begin() + 1);
    }
    int failures = 0;
    for (auto& [name, make] : tests()) {
        if (only && std::strcmp(only, name) != 0)
            continue;
        QObject* t = make();
        failures += QTest::qExec(t, int(args.size()), args.data());
        delete t;
    }
    return failures > 0 ? 1 : 0;
}
