#include "platform/Images.h"
#include "platform/Window.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <memory>

using namespace platform;

// Work kept off the path to the first frame, and pictures decoded ahead.
class FirstFrameTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Window::forgetFirstFrame(); }

    void withoutAWindowWorkRunsAtOnce() {
        QObject context;
        bool ran = false;
        Window::afterFirstFrame(&context, [&] { ran = true; });
        QVERIFY(ran);
    }

    void workWaitsForTheFirstFrameInOrderAndDropsWhatIsGone() {
        QStringList log;
        QObject kept;
        auto gone = std::make_unique<QObject>();
        Window window;
        Window::afterFirstFrame(&kept, [&] { log << "first"; });
        Window::afterFirstFrame(gone.get(), [&] { log << "gone"; });
        Window::afterFirstFrame(&kept, [&] { log << "second"; });
        gone.reset();
        QCoreApplication::processEvents();
        QVERIFY(log.isEmpty()); // made, not yet shown
        window.makeKeyAndVisible();
        QTRY_COMPARE(log, (QStringList{"first", "second"}));
        // Once a frame is on screen, later work no longer waits.
        Window::afterFirstFrame(&kept, [&] { log << "later"; });
        QCOMPARE(log.last(), QString("later"));
    }

    void aPictureDecodedAheadIsTheSamePicture() {
        const QString name = "launch_640_960_0";
        Images::decodeAhead({name, name});
        const QImage ahead = Images::named(name);
        QVERIFY(!ahead.isNull());
        QCOMPARE(ahead.devicePixelRatio(), 2.0);
        QImage direct(":/images/" + name + ".png");
        direct.setDevicePixelRatio(2.0);
        QCOMPARE(ahead.size(), direct.size());
        QCOMPARE(ahead.convertToFormat(QImage::Format_ARGB32), direct.convertToFormat(QImage::Format_ARGB32));
        // A missing name decoded ahead is a null picture, as without.
        Images::decodeAhead({"no-such-picture"});
        QVERIFY(Images::named("no-such-picture").isNull());
    }
};

LUMORA_TEST(FirstFrameTest)
#include "tst_first_frame.moc"
