#include "TestHelpers.h"

#include "platform/web/WebView.h"

#include <QTest>

// Apart from the other helpers, so that tests of the platform base link no web engine.
namespace testsupport {

QVariant evaluate(platform::WebView& view, const QString& script) {
    QVariant result;
    bool done = false;
    view.evaluateScript(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, kPatienceMs)) return QStringLiteral("<no answer>");
    return result;
}

} // namespace testsupport
