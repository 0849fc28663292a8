/*
 * Shared fixtures for the photo-browser tests: observers that log photo notifications, a photo
 * whose loading the test finishes by hand, generated pictures, an in-memory album that serves as
 * the browser's delegate, input and event-loop helpers, and a rig that pushes a browser onto a
 * real navigation stack. A test usually builds a TestAlbum, opens an XJPhotoBrowser through
 * BrowserRig::open, moves time with advance and lets queued work run with settle before checking
 * state. EndLog and TestAlbum keep plain public lists that tests read directly, and no code here
 * clears them between uses.
 */
#pragma once

#include "pictures/photobrowser/XJPhoto.h"
#include "platform/base/NotificationCenter.h"
#include "support/Patience.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTest>

namespace phototest {

// Records every loading-end notification, with whether the photo had its
// picture at that moment.
class EndLog : public QObject {
public:
    // One loading-end notification; hasImage is sampled inside the observer, so it shows whether
    // the photo had a picture at that instant, even if the photo later drops or replaces it.
    struct End {
        QPointer<XJPhoto> photo;
        bool hasImage;
    };
    QList<End> ends;
    // Each progress notification as a (photo, value) pair, with the value taken from the
    // notification object's "progress" entry; a missing entry reads as 0.
    QList<QPair<QPointer<XJPhoto>, float>> progress;

    EndLog() {
        auto& center = platform::NotificationCenter::defaultCenter();
        center.addObserver(this, XJPHOTO_LOADING_DID_END_NOTIFICATION,
                           [this](const platform::Notification& n) {
                               // fromNotificationObject may give null; the end is still recorded,
                               // with hasImage false.
                               XJPhoto* p = XJPhoto::fromNotificationObject(n.object);
                               ends.append({p, p && !p->underlyingImage().isNull()});
                           });
        center.addObserver(this, XJPHOTO_PROGRESS_NOTIFICATION, [this](const platform::Notification& n) {
            progress.append({XJPhoto::fromNotificationObject(n.object),
                             n.object.toMap().value(QStringLiteral("progress")).toFloat()});
        });
    }
    // Matches entries by pointer identity; an entry whose photo has since been destroyed holds a
    // null QPointer and so matches only a null argument.
    int endsFor(const XJPhoto* photo) const {
        int n = 0;
        for (const End& e : ends)
            n += e.photo == photo;
        return n;
    }
    bool waitForEnd(const XJPhoto* photo, int count = 1) const {
        // Spins the event loop until count ends for photo are logged and returns false if
        // kPatienceMs passes first; earlier ends count too, so waiting for a second end needs
        // count 2.
        return QTest::qWaitFor([&] { return endsFor(photo) >= count; }, testsupport::kPatienceMs);
    }
};

} // namespace phototest

#include "pictures/photobrowser/XJPhotoBrowser.h"
#include "pictures/photobrowser/XJZoomingScrollView.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "support/Pictures.h"

#include <QCoreApplication>
#include <QFont>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <map>

namespace phototest {

// A photo whose load ends only when the test says so.
class ManualPhoto : public XJPhoto {
public:
    // The load override only counts calls, so a load the browser starts stays in progress until
    // finish is called; starts shows how often loading was requested.
    ManualPhoto() : XJPhoto(QUrl(QStringLiteral("manual:photo"))) {}
    int starts = 0;
    void performLoadUnderlyingImageAndNotify() override { ++starts; }
    // Stores image and reports completion; a null QImage gives a finished photo with no picture,
    // which the grid test treats as a failed load.
    void finish(const QImage& image) {
        setUnderlyingImage(image);
        imageLoadingComplete();
    }
};

inline QImage picture(int w, int h, const QColor& color = QColor(90, 140, 200)) {
    return testsupport::filled(color, w, h);
}

// An album picture as the picture store serves it: a coloured gradient with
// its number, as JPEG bytes.
inline QByteArray albumJpeg(int number, int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    // Hue steps 47 degrees per number and the end colour is 90 degrees further on, so number 3
    // gets hues 141 and 231 and neighbouring numbers get distinct gradients.
    g.setColorAt(0, QColor::fromHsv((number * 47) % 360, 120, 235));
    g.setColorAt(1, QColor::fromHsv((number * 47 + 90) % 360, 190, 110));
    p.fillRect(image.rect(), g);
    QFont font;
    // The digits are a fifth of the shorter side, for example 150 pixels on a 750 by 1000 picture.
    font.setPixelSize(qMin(w, h) / 5);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(number));
    p.end();
    return testsupport::encoded(image, "JPEG", 85);
}

// The browser's data source in tests: photos and thumbnails by index, and a
// log of what the browser asked and reported.
class TestAlbum : public XJPhotoBrowserDelegate {
public:
    // photos and thumbs share indices; either may hold null entries, which the delegate methods
    // pass straight to the browser.
    std::vector<XJPhoto::Ptr> photos;
    std::vector<XJPhoto::Ptr> thumbs;
    bool hasThumbs = true;
    // How many times the browser requested each photo index, out-of-range indices included.
    std::map<std::size_t, int> asked;
    QList<std::size_t> displayed;
    QList<std::size_t> actions;

    // Builds count identical full pictures of the given size plus 120 by 120 thumbnails, all with
    // their images already set.
    static TestAlbum inMemory(std::size_t count, QSize size = QSize(750, 1000)) {
        TestAlbum album;
        for (std::size_t i = 0; i < count; ++i) {
            album.photos.push_back(XJPhoto::photoWithImage(picture(size.width(), size.height())));
            album.thumbs.push_back(XJPhoto::photoWithImage(picture(120, 120, Qt::darkCyan)));
        }
        return album;
    }

    std::size_t numberOfPhotosInPhotoBrowser(XJPhotoBrowser*) override { return photos.size(); }
    XJPhoto::Ptr photoAtIndex(XJPhotoBrowser*, std::size_t index) override {
        ++asked[index];
        // An index past the end yields null instead of failing.
        return index < photos.size() ? photos[index] : nullptr;
    }
    // Lets a test withhold thumbnails by clearing hasThumbs without emptying thumbs.
    bool respondsToThumbPhotoAtIndex() const override { return hasThumbs; }
    XJPhoto::Ptr thumbPhotoAtIndex(XJPhotoBrowser*, std::size_t index) override {
        return index < thumbs.size() ? thumbs[index] : nullptr;
    }
    void didDisplayPhotoAtIndex(XJPhotoBrowser*, std::size_t index) override { displayed << index; }
    void actionButtonPressedForPhotoAtIndex(XJPhotoBrowser*, std::size_t index) override { actions << index; }

    // Indices whose photo holds its full picture.
    QList<std::size_t> loaded() const {
        QList<std::size_t> out;
        for (std::size_t i = 0; i < photos.size(); ++i)
            if (photos[i] && !photos[i]->underlyingImage().isNull()) out << i;
        return out;
    }
};

// A double click as the window system delivers it: press, release, press
// with its double-click event, release.
inline void doubleClick(QWidget* widget, QPoint at) {
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    // The double-click event goes between the second press and its release, in the window system's
    // order, with its global position mapped from the widget.
    const QPointF global = widget->mapToGlobal(QPointF(at));
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &dbl);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

// Lets queued work (photo completions, deferred deletes) run.
inline void settle(int turns = 6) {
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents();
        // processEvents alone need not deliver deferred deletes, so they are flushed each turn;
        // several turns let work posted during an earlier turn run as well.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A window with a navigation stack whose root screen opens the browser, as
// the album viewer is opened.
struct BrowserRig {
    platform::Window* window = nullptr;
    platform::NavigationController* nav = nullptr;
    platform::ViewController* root = nullptr;
    QPointer<XJPhotoBrowser> browser;

    BrowserRig() {
        window = new platform::Window;
        root = new platform::ViewController;
        root->setTitle(QStringLiteral("图集"));
        nav = new platform::NavigationController(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    ~BrowserRig() {
        delete window;
        // Lets deletions set off by closing the window run, then resets the shared status bar so
        // one test's style or hidden state cannot carry into the next.
        settle(2);
        platform::StatusBar::shared().reset();
    }

    // The starting index is set before the unanimated push, and settle lets the first pages lay
    // out before open returns.
    XJPhotoBrowser* open(XJPhotoBrowser* b, std::size_t index) {
        browser = b;
        b->setCurrentPhotoIndex(index);
        nav->pushViewController(b, false);
        settle();
        return b;
    }

    // Searches only the pages the browser currently shows; an index not among them gives null.
    XJZoomingScrollView* pageAt(std::size_t index) const {
        for (XJZoomingScrollView* page : browser->visiblePages())
            if (page->index() == index) return page;
        return nullptr;
    }
    qreal barAlpha() const { return platform::alpha(nav->navigationBar()); }
    // Moves the platform scheduler's clock by ms; tests put the scheduler in manual mode so timers
    // and animations move only through this.
    void advance(qint64 ms) { platform::Scheduler::instance().advance(ms); }
    void pageTo(std::size_t index) {
        // Jumps the paging view straight to the page's offset with no swipe, then settles so the
        // browser reacts to the new offset.
        browser->pagingScrollView()->setContentOffset(browser->contentOffsetForPageAtIndex(index));
        settle();
    }
};

} // namespace phototest
