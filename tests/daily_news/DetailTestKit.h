#pragma once

#include "DailyTestKit.h"
#include "daily_news/LMRDailyDetailOwner.h"
#include "daily_news/LMRDalilyCollectionDetailHeaderView.h"
#include "daily_news/LMRDalilyDetailCollectionView.h"
#include "support/Patience.h"

// The detail tests: posts and comment pages by id from the fake, and a screen
// that holds a detail list and records what the list and header ask of it.
namespace detailkit {

using testsupport::FakeReply;

inline const QString kDetail = QStringLiteral("/Daily/detail");
inline const QString kComments = QStringLiteral("/comment");

// A post as /Daily/detail sends it, with a 600 × 1000 picture the fake serves.
inline QJsonObject detail(const QJsonValue& oid, const QString& content = QStringLiteral("今天也很好"),
                          qint64 uid = 1001, int likedNum = 4, int liked = 0,
                          const QJsonArray& likedUsers = {}) {
    return {
        {"oid", oid},
        {"picture",
         QStringLiteral("%1/img/p_w600_h1000_s1000.jpg").arg(platform::Configuration::instance().apiBase())},
        {"createTime", 1'600'000'000},
        {"uid", uid},
        {"avatar", ""},
        {"nickname", QStringLiteral("雾屿画师")},
        {"content", content},
        {"liked", liked},
        {"likedNum", likedNum},
        {"author", uid},
        {"likedUsers", likedUsers}};
}

inline QJsonObject comment(qint64 cid, const QString& content, qint64 createTime = 1'600'000'000) {
    return {{"cid", cid},         {"uid", 40},
            {"content", content}, {"floor", 3},
            {"status", 1},        {"nickname", QStringLiteral("路人%1").arg(cid)},
            {"avatar", ""},       {"createTime", createTime},
            {"image", ""},        {"role", "user"},
            {"reply", ""}};
}

// Comments first, first-1, ... with falling times.
inline QByteArray commentsFrom(qint64 first, int n) {
    QJsonArray data;
    for (int i = 0; i < n; ++i)
        data.append(comment(first - i, QStringLiteral("第%1条").arg(first - i), 1'600'000'000 - i));
    return testsupport::envelope(data);
}

// A screen holding a detail list, as the post's page does.
class HostScreen : public platform::ViewController, public LMRDailyDetailOwner {
public:
    LMRDalilyDetailCollectionView* list = nullptr;
    int barShown = 0;
    QStringList replies;

    void viewDidLoad() override {
        platform::ViewController::viewDidLoad();
        list = new LMRDalilyDetailCollectionView(view(), this);
        list->setGeometry(view()->rect());
        list->show();
    }
    void viewDidLayoutSubviews() override {
        if (list) list->setGeometry(view()->rect());
    }
    void showCommentBar() override { ++barShown; }
    bool beginReply(const QString& placeholder) override {
        replies << placeholder;
        return true;
    }
    void setTopicReturn(LMRDailyTopicReturn back) override { topicBack = std::move(back); }
    LMRDailyTopicReturn topicReturn() const override { return topicBack; }
    LMRDailyTopicReturn topicBack;
};

struct World : dailykit::World {
    HostScreen* host = nullptr;

    World() {
        api.on("POST", "/Daily/tipoff", FakeReply::json(QByteArray(R"({"code":1})")));
        api.on("POST", "/comment/report", FakeReply::json(QByteArray(R"({"code":1})")));
    }
    // Pushes a host screen (over the root screen) and waits until it shows.
    HostScreen* push() {
        host = new HostScreen;
        nav->pushViewController(host, false);
        host->view();
        return host;
    }
    // Loads a post whose detail and first comment page the fake answers.
    bool open(const QJsonObject& post, const QByteArray& firstPage = commentsFrom(100, 3)) {
        api.on("GET", kDetail, FakeReply::json(testsupport::envelope(post)));
        api.on("GET", kComments, FakeReply::json(firstPage));
        if (!host) push();
        host->list->loadDailyDetail(core::PostId(coerce::toString(post.value("oid").toVariant())), {}, {});
        if (!QTest::qWaitFor(
                [this] {
                    return api.answered(kComments) > 0 && host->list->requestStatus() != LoadState::Loading;
                },
                testsupport::kPatienceMs))
            return false;
        host->list->layoutIfNeeded();
        return true;
    }
    LMRDalilyCollectionDetailHeaderView* header() const { return host->list->headerView(); }
};

} // namespace detailkit
