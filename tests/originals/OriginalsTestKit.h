#pragma once

#include "core/CacheManager.h"
#include "core/FileManager.h"
#include "core/LMRConstant.h"
#include "core/LMRUserInfoModel.h"
#include "core/RequestTestKit.h"
#include "core/UserDefaultsManager.h"
#include "originals/OriginalsModule.h"
#include "originals/OriginalsRecords.h"
#include "platform/base/Configuration.h"
#include "platform/base/ImageLoader.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/base/PropertyList.h"
#include "platform/base/Scheduler.h"
#include "shell/LMRNavigationController.h"
#include "shell/ShellRecords.h"
#include "support/Pictures.h"
#include "support/ScreenWorld.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// Original works' tests: paintings as the server sends them, pictures served by
// the fake, and a screen on a navigation stack in a window.
namespace originals_kit {

inline const QByteArray kToken = R"({"code":1,"atk":"tok-9"})";
inline const QString kWorks = QStringLiteral("/painting/userOriginal");

inline QVariantMap json(const char* text) {
    return QJsonDocument::fromJson(text).object().toVariantMap();
}

inline QJsonArray likers(int n, int painterAt = -1) {
    QJsonArray out;
    for (int i = 0; i < n; ++i)
        out.append(QJsonObject{{"avatar", platform::Configuration::instance().apiBase() + "/img/liker.jpg"},
                               {"role", i == painterAt ? "painter" : "user"}});
    return out;
}

// A painting of the feed whose picture (w × h) the fake serves.
inline QJsonObject painting(qint64 oid, const QString& content = QStringLiteral("一幅画 #春天#"),
                            int likedNum = 3, int liked = 0, int likerCount = 2, int w = 750, int h = 500) {
    const QString base = platform::Configuration::instance().apiBase();
    return {{"oid", QString::number(oid)},
            {"picture", QStringLiteral("%1/img/p_w%2_h%3_s1000.jpg").arg(base).arg(w).arg(h)},
            {"createTime", 1600000000 - oid * 60},
            {"uid", 100 + oid},
            {"avatar", base + "/img/avatar.jpg"},
            {"nickname", QStringLiteral("画师%1").arg(oid)},
            {"content", content},
            {"liked", liked},
            {"likedNum", likedNum},
            {"likedUsers", likers(likerCount, 0)}};
}

// The records of a cached list as the cache file holds them (what is pending
// is written first).
template <class T> QList<std::shared_ptr<T>> onDisk(const char* key) {
    if (!CacheManager::flush()) return {};
    const auto file =
        platform::plist::readFile(QDir(FileManager::infoPath()).filePath(CacheManager::FileName));
    if (!file) return {};
    const QByteArray raw = file->toMap().value(QString::fromLatin1(key)).toByteArray();
    return platform::recordsFrom<T>(platform::KeyedUnarchiver::unarchive(raw).toList());
}

inline QByteArray page(const QList<QJsonObject>& items) {
    QJsonArray data;
    for (const auto& i : items)
        data.append(i);
    return testsupport::envelope(data);
}

// Paintings first, first-1, … with falling times.
inline QList<QJsonObject> paintingsFrom(qint64 first, int n) {
    QList<QJsonObject> out;
    for (int i = 0; i < n; ++i)
        out << painting(first - i);
    return out;
}

inline QStringList oids(const QList<LMROriginalListModelPtr>& items) {
    QStringList out;
    for (const auto& i : items)
        out << i->oid.toString();
    return out;
}

// The signed-in user's count of paintings as archived; -1 with nobody archived.
inline qint64 archivedPaintings() {
    const auto user = UserDefaultsManager::record<LMRUserInfoModel>(LMRConstant::KeyUserInfo);
    return user ? user->originalNum : -1;
}

// Pictures of 40 + i by 30 points, each of its own colour, as the photo
// picker hands them over.
inline QImage picture(int i) {
    QImage image(40 + i, 30, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((i * 37) % 360, 200, 220));
    return image;
}
inline QList<QImage> pictureList(int n, int from = 0) {
    QList<QImage> out;
    for (int i = 0; i < n; ++i)
        out << picture(from + i);
    return out;
}

struct World : testsupport::ScreenWorld<> {
    World() : ScreenWorld(1000) {
        registerShellRecords();
        originals::install();
        platform::ImageLoader::shared().clearMemory();
        api.on("GET", "/startup/banner", testsupport::FakeReply::json(testsupport::envelope(QJsonArray{})));
        servePicture("/img/p_w750_h500_s1000.jpg", QColor("#5BC0DE"), 150, 100);
        servePicture("/img/avatar.jpg", QColor("#F0AD4E"), 40, 40);
        servePicture("/img/liker.jpg", QColor("#5CB85C"), 40, 40);
    }

    void servePicture(const QString& path, const QColor& colour, int w, int h) {
        api.on("GET", path, testsupport::FakeReply::raw(testsupport::jpeg(colour, w, h), "image/jpeg"));
    }

    // A bare screen on a navigation stack in a window.
    void showScreen(platform::ViewController* root = nullptr) { showStack<LMRNavigationController>(root); }
};

} // namespace originals_kit
