#pragma once

#include "pictures/photobrowser/XJPhoto.h"
#include "platform/NotificationCenter.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTest>

namespace phototest {

// Records every loading-end notification, with whether the photo had its
// picture at that moment.
class EndLog : public QObject {
public:
    struct End {
        QPointer<XJPhoto> photo;
        bool hasImage;
    };
    QList<End> ends;
    QList<QPair<QPointer<XJPhoto>, float>> progress;

    EndLog() {
        auto& center = platform::NotificationCenter::defaultCenter();
        center.addObserver(this, XJPHOTO_LOADING_DID_END_NOTIFICATION, [this](const platform::Notification& n) {
            XJPhoto* p = XJPhoto::fromNotificationObject(n.object);
            ends.append({p, p && !p->underlyingImage().isNull()});
        });
        center.addObserver(this, XJPHOTO_PROGRESS_NOTIFICATION, [this](const platform::Notification& n) {
            progress.append({XJPhoto::fromNotificationObject(n.object),
                             n.object.toMap().value(QStringLiteral("progress")).toFloat()});
        });
    }
    int endsFor(const XJPhoto* photo) const {
        int n = 0;
        for (const End& e : ends)
            n += e.photo == photo;
        return n;
    }
    bool waitForEnd(const XJPhoto* photo, int count = 1) const {
        return QTest::qWaitFor([&] { return endsFor(photo) >= count; }, 5000);
    }
};

} // namespace phototest
