// The community subsystem: comment threads of every kind of item (pages, new
// comments kept per visitor, replies, pictures), reports, and the pictures sent.
#include "Catalogue.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <mutex>

namespace {

constexpr int kThreadLength = 23; // sample comments under every item
constexpr qint64 kFirstVisitorCid = 1'000'000;

struct Thread {
    int type = 0;
    QString id;
    bool operator<(const Thread& o) const { return type != o.type ? type < o.type : id < o.id; }
};

// What visitors added, newest first, per item; and the pictures they sent.
class Added {
public:
    static Added& instance() {
        static Added added;
        return added;
    }
    QList<QJsonObject> comments(const QString& ak, const Thread& t) {
        std::lock_guard lock(m_mutex);
        return m_comments.value(ak).value(t);
    }
    // Gives the comment its id and floor; returns it as kept.
    QJsonObject add(const QString& ak, const Thread& t, QJsonObject comment) {
        std::lock_guard lock(m_mutex);
        comment.insert("cid", m_nextCid++);
        comment.insert("floor", kThreadLength + int(m_comments[ak][t].size()) + 1);
        m_comments[ak][t].prepend(comment);
        return comment;
    }
    int addPicture(const QByteArray& jpeg) {
        std::lock_guard lock(m_mutex);
        m_pictures.append(jpeg);
        return int(m_pictures.size());
    }
    QByteArray picture(int n) {
        std::lock_guard lock(m_mutex);
        return m_pictures.value(n - 1);
    }

private:
    std::mutex m_mutex;
    QHash<QString, QMap<Thread, QList<QJsonObject>>> m_comments;
    QList<QByteArray> m_pictures;
    qint64 m_nextCid = kFirstVisitorCid;
};

const QStringList kTexts = {
    QStringLiteral("太好看了！"),
    QStringLiteral("这个配色绝了，求原图"),
    QStringLiteral("前排围观"),
    QStringLiteral("画师大大辛苦了，期待下一张~"),
    QStringLiteral("细节好多，放大看了好久。背景里的小猫也画得很可爱，整体氛围感满分，已经设成壁纸了"),
    QStringLiteral("好评"),
};

// The sample comment n (1 = oldest) of a thread; every fifth quotes the one
// before it, every seventh is a picture.
QJsonObject sampleComment(const demo::Context& ctx, const Thread& t, int n) {
    const auto& users = demo::Catalogue::instance().users;
    const demo::DemoUser& author = users.at(n % users.size());
    const qint64 cid = (t.type * 100'000 + qHash(t.id) % 1000) * 100 + n;
    QJsonObject c{{"cid", cid},
                  {"uid", author.uid},
                  {"content", kTexts.at(n % kTexts.size())},
                  {"floor", n},
                  {"status", 1},
                  {"nickname", author.nickname},
                  {"avatar", demo::pictureUrl(ctx, QStringLiteral("avatar-%1").arg(author.uid), 120, 120)},
                  {"createTime", 1'700'000'000 - (kThreadLength - n) * 3'600},
                  {"image", ""},
                  {"role", author.painter ? "painter" : "user"},
                  {"reply", ""}};
    if (n % 7 == 0) {
        c.insert("content", "[图片]");
        c.insert("image", demo::pictureUrl(ctx, QStringLiteral("comment-%1-%2").arg(t.id).arg(n), 480, 360));
    }
    if (n % 5 == 0 && n > 1) {
        const QJsonObject quoted = sampleComment(ctx, t, n - 1);
        c.insert("reply", QJsonObject{{"uid", quoted.value("uid")},
                                      {"nickname", quoted.value("nickname")},
                                      {"content", quoted.value("content")},
                                      {"image", quoted.value("image")},
                                      {"role", quoted.value("role")}});
    }
    return c;
}

// The whole thread as a visitor sees it, newest first.
QList<QJsonObject> thread(const demo::Context& ctx, const QString& ak, const Thread& t) {
    QList<QJsonObject> all = Added::instance().comments(ak, t);
    for (int n = kThreadLength; n >= 1; --n)
        all.append(sampleComment(ctx, t, n));
    return all;
}

// Query, URL-encoded or multipart field.
QString field(const httplib::Request& req, const char* key) {
    if (req.has_param(key)) return demo::param(req, key);
    if (req.has_file(key)) return QString::fromStdString(req.get_file_value(key).content);
    return {};
}

bool readThread(const httplib::Request& req, Thread& t) {
    bool ok = false;
    t.type = field(req, "type").trimmed().toInt(&ok);
    t.id = field(req, "id").trimmed();
    if (!ok || t.id.isEmpty()) return false;
    return t.type == 1 || t.type == 3 || t.type == 5 || t.type == 6;
}

} // namespace

DEMO_ROUTES(community) {
    server.Get("/comment", [ctx](const httplib::Request& req, httplib::Response& res) {
        Thread t;
        if (!readThread(req, t)) return demo::sendError(res, QStringLiteral("参数错误"));
        const QList<QJsonObject> all = thread(ctx, demo::accessKey(req), t);
        qsizetype from = 0;
        const QString lastId = demo::param(req, "lastId");
        if (!lastId.isEmpty()) {
            from = all.size();
            for (qsizetype i = 0; i < all.size(); ++i)
                if (QString::number(all[i].value("cid").toInteger()) == lastId) from = i + 1;
        }
        QJsonArray data;
        for (qsizetype i = from; i < all.size() && data.size() < demo::kPageSize; ++i)
            data.append(all[i]);
        demo::sendOk(res, data);
    });

    server.Post("/comment/add", [ctx](const httplib::Request& req, httplib::Response& res) {
        Thread t;
        if (!readThread(req, t)) return demo::sendError(res, QStringLiteral("参数错误"));
        const QString ak = demo::accessKey(req);
        if (ak.isEmpty()) return demo::sendError(res, QStringLiteral("请先登录"));
        const QString content = field(req, "content");
        if (content.trimmed().isEmpty()) return demo::sendError(res, QStringLiteral("评论内容不能为空"));
        QString image;
        if (req.has_file("upfile")) {
            const std::string jpeg = req.get_file_value("upfile").content;
            if (jpeg.empty()) return demo::sendError(res, QStringLiteral("图片上传失败"));
            const int n = Added::instance().addPicture(QByteArray::fromStdString(jpeg));
            image = QStringLiteral("%1/comment-pictures/%2.jpg").arg(ctx.base).arg(n);
        }
        QJsonObject comment{{"uid", 10001},
                            {"content", content},
                            {"status", 1},
                            {"nickname", "雾屿旅人"},
                            {"avatar", demo::pictureUrl(ctx, "avatar-10001", 200, 200)},
                            {"createTime", QDateTime::currentSecsSinceEpoch()},
                            {"image", image},
                            {"role", "painter"},
                            {"reply", ""}};
        const QString reply = field(req, "reply");
        if (!reply.isEmpty()) {
            for (const QJsonObject& c : thread(ctx, ak, t)) {
                if (QString::number(c.value("cid").toInteger()) != reply) continue;
                comment.insert("reply", QJsonObject{{"uid", c.value("uid")},
                                                    {"nickname", c.value("nickname")},
                                                    {"content", c.value("content")},
                                                    {"image", c.value("image")},
                                                    {"role", c.value("role")}});
            }
        }
        demo::sendJson(
            res,
            QJsonObject{{"code", 1}, {"msg", "评论成功"}, {"data", Added::instance().add(ak, t, comment)}});
    });

    server.Post("/comment/report", [](const httplib::Request& req, httplib::Response& res) {
        if (field(req, "id").isEmpty()) return demo::sendError(res, QStringLiteral("参数错误"));
        demo::sendJson(res, QJsonObject{{"code", 1}, {"msg", "举报成功"}});
    });

    server.Get(R"(/comment-pictures/(\d+)\.jpg)", [](const httplib::Request& req, httplib::Response& res) {
        const QByteArray jpeg = Added::instance().picture(QString::fromStdString(req.matches[1]).toInt());
        if (jpeg.isEmpty()) {
            res.status = 404;
            return;
        }
        res.set_content(jpeg.toStdString(), "image/jpeg");
    });
}
