/*
 * Checks that demo::Routes throws DuplicateRoute, with a message naming both areas, when a method
 * and path are registered twice. Each row registers GET /like/my and POST /like under the area
 * pictures, switches the area to accounts, then adds one more route. An expected refusal that is
 * empty means no exception may be thrown.
 */
#include "Routes.h"
#include "support/TestRegistry.h"

#include <QTest>

// The demo server's table of handlers refuses a second handler for a method
// and path, which the HTTP library would otherwise ignore without a word.
class DemoRoutesTest : public QObject {
    Q_OBJECT
private slots:
    void aSecondHandlerForAMethodAndPathIsRefused_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("refusal"); // empty: taken
        QTest::newRow("same method and path")
            << "GET"
            << "/like/my"
            << "a second handler for GET /like/my (in accounts; the first is in pictures)";
        QTest::newRow("same pattern, posted")
            << "POST"
            << "/like"
            << "a second handler for POST /like (in accounts; the first is in pictures)";
        QTest::newRow("same path, other method") << "POST"
                                                 << "/like/my"
                                                 << "";
        QTest::newRow("another path") << "GET"
                                      << "/like/mine"
                                      << "";
    }
    void aSecondHandlerForAMethodAndPathIsRefused() {
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QString, refusal);
        httplib::Server server;
        // A fresh server and routing table for each row, so no row sees routes registered by
        // another.
        demo::Routes routes(server);
        const auto nothing = [](const httplib::Request&, httplib::Response&) {};
        routes.setArea("pictures");
        // Get and Post return the table, which lets the calls chain.
        routes.Get("/like/my", nothing).Post("/like", nothing);
        routes.setArea("accounts");
        // Stays empty unless a DuplicateRoute is caught, which is exactly what the accepting rows
        // compare against.
        QString refused;
        try {
            if (method == "GET")
                routes.Get(path.toStdString(), nothing);
            else
                routes.Post(path.toStdString(), nothing);
        } catch (const demo::DuplicateRoute& e) {
            refused = QString::fromStdString(e.what());
        }
        QCOMPARE(refused, refusal);
    }
};

LUMORA_TEST(DemoRoutesTest)
#include "tst_demo_routes.moc"
