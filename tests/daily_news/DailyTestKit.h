#pragma once

#include "core/CoreRecords.h"
#include "core/FileManager.h"
#include "core/RequestTestKit.h"
#include "daily_news/DailyNewsModule.h"
#include "daily_news/LMRDailyWallListModel.h"
#include "platform/base/Configuration.h"
#include "platform/base/ImageLoader.h"
#include "platform/base/PropertyList.h"
#include "platform/base/Scheduler.h"
#include "support/ListTestHelpers.h"
#include "support/Pictures.h"
#include "support/ScreenWorld.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The daily tests: a fake server with post pages and pictures, recorded
// alerts, the manual clock, and a screen in a navigation stack in a window.
namespace dailykit {

using testsupport::FakeReply;

inline const QString kAll = QStringLiteral("/Daily/all");
inline const QString kWall = QStringLiteral("/Daily/wall");
inline const QString kBoard = QStringLiteral("/Daily/leaderboard");
inline const QByteArray kToken = R"({"code":1,"atk":"tok-9"})";
inline const QString kAdd = QStringLiteral("/comment/add");

// A post as the daily lists' replies send it; its 600 × 1000 picture is served
// by the fake.
inline QJsonObject post(const QJsonValue& id, const QString& content = QStringLiteral("今天也很好"),
                        int likedNum = 7, int liked = 0, int comments = 2) {
    return {
        {"id", id},
        {"picture",
         QStringLiteral("%1/img/p_w600_h1000_s1000.jpg").arg(platform::Configuration::instance().apiBase())},
        {"createTime", 1'600'000'000},
        {"uid", 1001},
        {"avatar", ""},
        {"nickname", QStringLiteral("雾屿画师")},
        {"content", content},
        {"liked", liked},
        {"likedNum", likedNum},
        {"comments", comments},
        {"type", "3"}};
}

inline QByteArray page(const QList<QJsonObject>& posts, int code = 1) {
    QJsonArray data;
    for (const auto& p : posts)
        data.append(p);
    return testsupport::envelope(data, code);
}

// Posts first, first-1, … as one page.
inline QByteArray postsFrom(int first, int n) {
    QList<QJsonObject> posts;
    for (int i = 0; i < n; ++i)
        posts << post(first - i);
    return page(posts);
}

inline QStringList ids(const QList<LMRDailyWallListModelPtr>& posts) {
    QStringList out;
    for (const auto& p : posts)
        out << p->Id.toString();
    return out;
}

inline QStringList cachedIds(const QString& key) {
    return ids(CacheManager::records<LMRDailyWallListModel>(key));
}

// The posts of a list as the cache file on disk holds them (what the next
// run reads), without what this run keeps in memory; at least `n` of them
// (empty records make up the number when the file holds fewer).
inline QList<LMRDailyWallListModelPtr> onDisk(const QString& key) {
    const auto file =
        platform::plist::readFile(QDir(FileManager::infoPath()).filePath(CacheManager::FileName));
    if (!file) return {};
    return platform::recordsFrom<LMRDailyWallListModel>(
        platform::KeyedUnarchiver::unarchive(file->toMap().value(key).toByteArray()).toList());
}

struct World : testsupport::ScreenWorld<testsupport::Fakes> {
    World() : ScreenWorld(5000) {
        registerCoreRecords();
        daily::install();
        platform::ImageLoader::shared().clearMemory();
        api.on("POST", "/user/atk", FakeReply::json(kToken));
        api.on("POST", "/like", FakeReply::json(QByteArray(R"({"code":1})")));
        api.on("POST", "/comment/add", FakeReply::json(QByteArray(R"({"code":1,"data":{"cid":9}})")));
        api.on("GET", "/img/p_w600_h1000_s1000.jpg",
               FakeReply::raw(testsupport::jpeg(QColor("#5BC0DE"), 60, 80), "image/jpeg"));
        showStack();
    }

    // A list of type L filling the screen.
    template <class L> L* show() {
        auto* list = new L(screen->view());
        list->setGeometry(screen->view()->rect());
        list->show();
        list->layoutIfNeeded();
        return list;
    }

    // Waits until the list's request has been answered.
    template <class L> static bool settled(L* list) { return testsupport::pageSettled(list); }
};

} // namespace dailykit
