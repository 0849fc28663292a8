// The albums tab: latest and recommended albums, album detail, likes, themes,
// theme pictures, search, artbooks, leaderboard, and the carousel of the
// first tab.
#include "Catalogue.h"

#include <algorithm>
#include <limits>

namespace {

using demo::Album;
using demo::Artbook;
using demo::Catalogue;
using demo::Context;
using demo::VisitorState;

// Paging keys taken from the query; each is empty when its parameter is not given, and page()
// fills in the missing one before both reach pageAfter.
struct PageKeys {
    std::optional<qint64> lastId;
    std::optional<qint64> lastTime;
};

// Both reads share one ok flag that starts true, so the caller gets a single verdict for the two
// parameters and must check it before using the keys.
bool readPageKeys(const httplib::Request& req, PageKeys& keys) {
    bool ok = true;
    keys.lastId = demo::intParam(req, "lastId", &ok);
    keys.lastTime = demo::intParam(req, "lastTime", &ok);
    return ok;
}

// A page of a (postTime, id)-ordered list. A later page names the last item
// held by its id and time; with only one of the two the other is looked up
// or taken as open, and an unknown id alone ends the list.
template <typename T> QList<T> page(const QList<T>& items, PageKeys keys) {
    // Only an id given: that item's own postTime becomes the time key. Example: lastId=7 where
    // item 7 has postTime 1000 gives the keys (7, 1000).
    if (keys.lastId && !keys.lastTime) {
        auto it = std::find_if(items.begin(), items.end(), [&](const T& t) { return t.id == *keys.lastId; });
        // An id not in this list yields an empty page rather than the first page.
        if (it == items.end()) return {};
        keys.lastTime = it->postTime;
    }
    // Only a time given: qint64's maximum is passed as the id, a value no real id can exceed.
    if (keys.lastTime && !keys.lastId) keys.lastId = std::numeric_limits<qint64>::max();
    // With neither key both pass through empty; the cut itself is made by pageAfter.
    return demo::pageAfter(items, keys.lastId, keys.lastTime);
}

// Picture URLs in list order, each resolved against the request context.
QJsonArray urls(const Context& ctx, const QList<demo::Picture>& pictures) {
    QJsonArray out;
    for (const auto& p : pictures)
        out.append(p.url(ctx));
    return out;
}

// liked is reported as the integer 1 or 0 for the visitor named by the access key ak, looked up
// under the album like type.
QJsonObject albumCard(const Context& ctx, const Album& a, const QString& ak) {
    return {{"id", a.id},
            {"title", a.title},
            {"coverImage", a.cover.url(ctx)},
            {"count", a.count()},
            {"like", a.like},
            {"liked", VisitorState::instance().liked(ak, demo::kAlbumLikeType, a.id) ? 1 : 0},
            {"postTime", a.postTime}};
}

// One card of a theme list, a search result or an artbook list.
QJsonObject listItem(const Context& ctx, const Album& a) {
    // The cover is always images[0], followed by every album picture, so an album with n pictures
    // yields n+1 URLs.
    QJsonArray images{a.cover.url(ctx)};
    for (const auto& url : urls(ctx, a.pictures))
        images.append(url);
    return {{"id", a.id},       {"title", a.title},       {"images", images}, {"pan", a.pan},
            {"panPw", a.panPw}, {"postTime", a.postTime}, {"cp", a.cp}};
}

// Artbooks have no separate cover: images holds only the artbook's own pictures.
QJsonObject listItem(const Context& ctx, const Artbook& b) {
    return {{"id", b.id},   {"title", b.title}, {"images", urls(ctx, b.images)},
            {"pan", b.pan}, {"panPw", b.panPw}, {"postTime", b.postTime},
            {"cp", b.cp}};
}

// The listItem overload is chosen by T, so one template serves both album and artbook lists.
template <typename T> QJsonArray listItems(const Context& ctx, const QList<T>& items) {
    QJsonArray out;
    for (const T& item : items)
        out.append(listItem(ctx, item));
    return out;
}

// Copies the kept items in their original order, so a filtered list keeps the ordering page()
// works on.
template <typename T, typename Pred> QList<T> filtered(const QList<T>& items, Pred keep) {
    QList<T> out;
    std::copy_if(items.begin(), items.end(), std::back_inserter(out), keep);
    return out;
}

// The shared catalogue read by every handler in this file.
const Catalogue& cat() {
    return Catalogue::instance();
}

// Type 3 marks a collection theme whose entries are artbooks; an unknown theme id gives false.
bool isArtbookTheme(qint64 themeId) {
    const demo::Theme* t = cat().theme(themeId);
    return t && t->type == 3;
}

} // namespace

static void albumRoutes(demo::Routes& server, const Context& ctx) {
    // Latest albums; with `gender` 1 or 2, the recommended ones of that group.
    server.Get("/picture/special", [ctx](const httplib::Request& req, httplib::Response& res) {
        // A bad lastId, lastTime or gender all fold into ok and give the same parameter error.
        PageKeys keys;
        bool ok = readPageKeys(req, keys);
        const auto gender = demo::intParam(req, "gender", &ok);
        // gender is optional, but when present only 1 and 2 are accepted; 0 or 3 is rejected.
        if (!ok || (gender && *gender != 1 && *gender != 2))
            return demo::sendError(res, QStringLiteral("参数错误"));
        // Without gender the whole album list is paged; with it, only albums of that gender.
        const QList<Album> albums =
            gender ? filtered(cat().albums, [&](const Album& a) { return a.gender == *gender; })
                   : cat().albums;
        // Read once per request so every card reports the same visitor's liked state.
        const QString ak = demo::accessKey(req);
        QJsonArray data;
        for (const Album& a : page(albums, keys))
            data.append(albumCard(ctx, a, ak));
        demo::sendOk(res, data);
    });

    // Album detail: the fields stand at the root, beside `code`.
    server.Get("/picture/imageList", [ctx](const httplib::Request& req, httplib::Response& res) {
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        // An absent id and an unparsable one give the same parameter error; a well-formed id with
        // no album gets its own not-found message.
        if (!ok || !id) return demo::sendError(res, QStringLiteral("参数错误"));
        const Album* a = cat().album(*id);
        if (!a) return demo::sendError(res, QStringLiteral("图集不存在"));
        const QString ak = demo::accessKey(req);
        // Unlike the list cards, the detail carries fileName, and its images list holds only the
        // album pictures, the cover staying under coverImage.
        demo::sendJson(res,
                       {{"code", 1},
                        {"msg", "ok"},
                        {"id", a->id},
                        {"title", a->title},
                        {"coverImage", a->cover.url(ctx)},
                        {"like", a->like},
                        {"liked", VisitorState::instance().liked(ak, demo::kAlbumLikeType, a->id) ? 1 : 0},
                        {"fileName", a->fileName},
                        {"images", urls(ctx, a->pictures)},
                        {"pan", a->pan},
                        {"panPw", a->panPw},
                        {"cp", a->cp}});
    });

    server.Get("/api/leaderboard", [ctx](const httplib::Request& req, httplib::Response& res) {
        // Works on a copy, so sorting never reorders the catalogue that the paged lists read.
        QList<Album> ranked = cat().albums;
        // stable_sort keeps catalogue order among albums with equal like counts, so ties rank the
        // same on every request.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const Album& a, const Album& b) { return a.like > b.like; });
        // At most 20 rows; mid returns all albums when there are fewer.
        ranked = ranked.mid(0, 20);
        const QString ak = demo::accessKey(req);
        QJsonArray data;
        for (const Album& a : ranked) {
            QJsonObject row = albumCard(ctx, a, ak);
            // Leaderboard rows are album cards without postTime.
            row.remove("postTime");
            data.append(row);
        }
        demo::sendOk(res, data);
    });

    // A like or unlike of an album (type 4), a daily post (3) or a painting (1):
    // a protected write, so it must carry the token digest `t`.
    server.Post("/like", [](const httplib::Request& req, httplib::Response& res) {
        // Checks run in a fixed order: access key first, then the presence of t, then the
        // parameters, so a visitor without a key always gets the login message.
        const QString ak = demo::accessKey(req);
        if (ak.isEmpty()) return demo::sendError(res, QStringLiteral("请先登录"));
        // Only the presence of t is checked here, not its value.
        if (demo::param(req, "t").isEmpty())
            return demo::sendError(res, QStringLiteral("请求已失效，请重试"));
        bool ok = true;
        const auto id = demo::intParam(req, "id", &ok);
        const auto type = demo::intParam(req, "type", &ok);
        const QString liked = demo::param(req, "liked");
        // liked accepts exactly 1, 0, true or false; anything else, including an absent value, is
        // a parameter error.
        if (!ok || !id || !type || (liked != "1" && liked != "0" && liked != "true" && liked != "false"))
            return demo::sendError(res, QStringLiteral("参数错误"));
        // Only album likes are checked against the catalogue; other types are recorded for any id.
        if (*type == demo::kAlbumLikeType && !cat().album(*id))
            return demo::sendError(res, QStringLiteral("图集不存在"));
        const bool on = liked == "1" || liked == "true";
        // The same call both sets and clears the like, chosen by on; type is narrowed to int for
        // VisitorState.
        VisitorState::instance().setLiked(ak, int(*type), *id, on);
        demo::sendJson(
            res, {{"code", 1}, {"msg", on ? QStringLiteral("点赞成功") : QStringLiteral("已取消点赞")}});
    });

    // The visitor's liked albums, newest like first; `lastId` is the `id` of
    // the last item held (the like's own id, not the album's).
    server.Get("/like/my", [ctx](const httplib::Request& req, httplib::Response& res) {
        const QString ak = demo::accessKey(req);
        if (ak.isEmpty()) return demo::sendError(res, QStringLiteral("请先登录"));
        bool ok = true;
        const auto type = demo::intParam(req, "type", &ok);
        const auto lastId = demo::intParam(req, "lastId", &ok);
        if (!ok) return demo::sendError(res, QStringLiteral("参数错误"));
        QJsonArray data;
        // With no type the album type is assumed; any other type answers success with an empty
        // list.
        if (type.value_or(demo::kAlbumLikeType) == demo::kAlbumLikeType) {
            for (const demo::LikeEntry& e : VisitorState::instance().likes(ak, demo::kAlbumLikeType)) {
                // Skips every entry whose likeId is at or above lastId; e.g. lastId=40 starts from
                // the first entry with likeId 39 or less.
                if (lastId && e.likeId >= *lastId) continue;
                const Album* a = cat().album(e.targetId);
                // Likes of albums no longer in the catalogue are dropped and do not count toward
                // the page size.
                if (!a) continue;
                data.append(QJsonObject{{"id", e.likeId},
                                        {"pid", a->id},
                                        {"title", a->title},
                                        {"coverImage", a->cover.url(ctx)},
                                        {"like", a->like}});
                // Stops once a full page of kPageSize rows is collected.
                if (data.size() == demo::kPageSize) break;
            }
        }
        demo::sendOk(res, data);
    });
}

static void themeRoutes(demo::Routes& server, const Context& ctx) {
    server.Get("/picture/theme", [ctx](const httplib::Request&, httplib::Response& res) {
        QJsonArray data;
        // Every theme in catalogue order, unpaged.
        for (const demo::Theme& t : cat().themes)
            data.append(QJsonObject{
                {"id", t.id}, {"name", t.name}, {"coverImage", t.cover.url(ctx)}, {"type", t.type}});
        demo::sendOk(res, data);
    });

    // A theme's albums, or for a collection theme its artbooks.
    server.Get("/picture/themePicture", [ctx](const httplib::Request& req, httplib::Response& res) {
        PageKeys keys;
        bool ok = readPageKeys(req, keys);
        const auto themeId = demo::intParam(req, "themeId", &ok);
        if (!ok || !themeId) return demo::sendError(res, QStringLiteral("参数错误"));
        const demo::Theme* theme = cat().theme(*themeId);
        if (!theme) return demo::sendError(res, QStringLiteral("主题不存在"));
        // Type 2 themes need a non-empty access key; other types are open to visitors without one.
        if (theme->type == 2 && demo::accessKey(req).isEmpty())
            return demo::sendError(res, QStringLiteral("该主题需要登录才能查看"));
        // Collection themes page artbooks instead of albums; both lists come out in the same item
        // shape from listItem.
        if (theme->type == 3) {
            const auto books =
                filtered(cat().artbooks, [&](const Artbook& b) { return b.themeId == theme->id; });
            return demo::sendOk(res, listItems(ctx, page(books, keys)));
        }
        const auto albums = filtered(cat().albums, [&](const Album& a) { return a.themeId == theme->id; });
        demo::sendOk(res, listItems(ctx, page(albums, keys)));
    });

    // Albums whose title holds the keyword; `type` limits the search to one
    // theme (a collection theme searches its artbooks).
    server.Get("/api/search", [ctx](const httplib::Request& req, httplib::Response& res) {
        PageKeys keys;
        bool ok = readPageKeys(req, keys);
        const auto themeId = demo::intParam(req, "type", &ok);
        // Parameter errors win over an empty keyword: a bad lastId is reported even when the
        // keyword is blank.
        if (!ok) return demo::sendError(res, QStringLiteral("参数错误"));
        const QString keyword = demo::param(req, "keyword").trimmed();
        // A keyword that is empty after trimming answers success with an empty list, without
        // touching the catalogue.
        if (keyword.isEmpty()) return demo::sendOk(res, QJsonArray{});
        const auto matches = [&](const QString& title) {
            // Case-insensitive substring match on the title.
            return title.contains(keyword, Qt::CaseInsensitive);
        };
        // Only a type naming a collection theme switches to artbooks; an unknown theme id falls
        // through to the album search filtered by that id.
        if (themeId && isArtbookTheme(*themeId)) {
            const auto books = filtered(
                cat().artbooks, [&](const Artbook& b) { return b.themeId == *themeId && matches(b.title); });
            return demo::sendOk(res, listItems(ctx, page(books, keys)));
        }
        const auto albums = filtered(cat().albums, [&](const Album& a) {
            // Without type, every album whose title matches is a candidate.
            return (!themeId || a.themeId == *themeId) && matches(a.title);
        });
        demo::sendOk(res, listItems(ctx, page(albums, keys)));
    });
}

static void sliderRoutes(demo::Routes& server, const Context& ctx) {
    // The carousel of the latest-albums header: an article, an activity, an
    // activity page without an activity id, and an advertisement page.
    server.Get("/startup/slider", [ctx](const httplib::Request&, httplib::Response& res) {
        // Builds one carousel entry; each cover is drawn at 960x580 from its seed name.
        const auto item = [&](const char* type, int id, int aid, const QString& url, const char* seed) {
            return QJsonObject{{"type", type},
                               {"id", id},
                               {"aid", aid},
                               {"url", url},
                               {"coverImage", demo::pictureUrl(ctx, seed, 960, 580)}};
        };
        // id is set only for the post, aid only for the first activity, and url only for the two
        // page entries; the others send 0 or an empty string.
        demo::sendOk(res, QJsonArray{item("post", 301, 0, "", "slide-article"),
                                     item("activity", 0, 12, "", "slide-activity"),
                                     item("activity", 0, 0, ctx.base + "/web/share-demo-next.html",
                                          "slide-event-page"),
                                     item("ad", 0, 0, ctx.base + "/web/share-demo.html", "slide-ad")});
    });
}

DEMO_ROUTES(pictures) {
    // Each helper registers its own routes on the same server and context.
    albumRoutes(server, ctx);
    themeRoutes(server, ctx);
    sliderRoutes(server, ctx);
}
