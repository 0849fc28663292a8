#include "platform/Images.h"
#include "platform/Window.h"
#include "support/TestHelpers.h"
#include "support/TestRegistry.h"

#include <QTest>
#include <memory>

using namespace platform;

namespace {
// Counts the events of one type a widget gets.
class EventCounter : public QObject {
public:
    EventCounter(QObject* target, QEvent::Type type, int* count) : m_type(type), m_count(count) {
        target->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type) ++*m_count;
        return false;
    }

private:
    QEvent::Type m_type;
    int* m_count;
};
} // namespace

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

    // A window wholly covered by an opaque child is drawn without a paint of
    // its own; the child's paint is its first frame.
    void aWindowCoveredByAnOpaqueChildCountsItsChildsPaint() {
        Window window;
        auto* cover = new QWidget(&window);
        cover->setAttribute(Qt::WA_OpaquePaintEvent);
        cover->setGeometry(window.rect());
        int windowPaints = 0, coverPaints = 0;
        EventCounter countWindow(&window, QEvent::Paint, &windowPaints);
        EventCounter countCover(cover, QEvent::Paint, &coverPaints);
        bool ran = false;
        Window::afterFirstFrame(&window, [&] {
            ran = true;
            QVERIFY(coverPaints > 0);
        });
        window.makeKeyAndVisible();
        QTRY_VERIFY(ran);
        QCOMPARE(windowPaints, 0);
    }

    void aPictureDecodedAheadIsTheSamePicture() {
        // One worker decodes a list in turn; a name twice is decoded once.
        const QStringList files{"launch_640_960_0.jpg", "tabBarImage-photo.png"};
        Images::decodeAhead({"launch_640_960_0", "tabBarImage-photo", "launch_640_960_0"});
        for (const QString& file : files) {
            const QImage ahead = Images::named(file.section('.', 0, 0));
            QVERIFY(!ahead.isNull());
            QCOMPARE(ahead.devicePixelRatio(), 2.0);
            QImage direct(":/images/" + file);
            direct.setDevicePixelRatio(2.0);
            QCOMPARE(ahead.size(), direct.size());
            QCOMPARE(ahead.convertToFormat(QImage::Format_ARGB32),
                     direct.convertToFormat(QImage::Format_ARGB32));
        }
        // A missing name decoded ahead is a null picture, as without.
        Images::decodeAhead({"no-such-picture"});
        QVERIFY(Images::named("no-such-picture").isNull());
    }
};

LUMORA_TEST(FirstFrameTest)
#include "tst_first_frame.moc"
