// Games and activities: the daily guess-the-picture game.
#include "Catalogue.h"

#include <QDate>
#include <QHash>
#include <mutex>

namespace {

using demo::Context;

// ---------------------------------------------------------------- guess game

constexpr int kGuessChancesPerDay = 3;

struct GuessQuestion {
    const char* seed; // the picture's name, drawn on it: it must not give the answer away
    const char* answer;
    const char* options[4]; // the answer among them
};

const GuessQuestion kGuessQuestions[] = {
    {"guess-1", "灯塔", {"灯塔", "风车", "钟楼", "水塔"}},
    {"guess-2", "港口", {"湖泊", "港口", "沙漠", "雪山"}},
    {"guess-3", "黄昏", {"清晨", "正午", "黄昏", "深夜"}},
    {"guess-4", "森林", {"草原", "竹林", "花园", "森林"}},
    {"guess-5", "城市", {"城市", "村庄", "古镇", "工地"}},
};

// A visitor's day: the chances left and whether the day was passed.
struct GuessDay {
    QDate day;
    int chances = kGuessChancesPerDay;
    bool passed = false;
};

class GuessState {
public:
    static GuessState& instance() {
        static GuessState s;
        return s;
    }
    // Runs `f` on the visitor's record of today, under the lock.
    template <class F> auto with(const QString& ak, F f) {
        std::lock_guard<std::mutex> lock(m_mutex);
        GuessDay& d = m_days[ak];
        const QDate today = QDate::currentDate();
        if (d.day != today) d = GuessDay{today};
        return f(d);
    }

private:
    std::mutex m_mutex;
    QHash<QString, GuessDay> m_days; // by access key; "" is the one visitor without one
};

// The reward album: the newest album of the catalogue.
qint64 rewardAlbumId() {
    const auto& albums = demo::Catalogue::instance().albums;
    return albums.isEmpty() ? 1 : albums.first().id;
}

QJsonArray guessQuestions(const Context& ctx) {
    QJsonArray out;
    for (const GuessQuestion& q : kGuessQuestions) {
        QJsonArray options;
        for (const char* o : q.options)
            options.append(QString::fromUtf8(o));
        out.append(QJsonObject{{"answer", QString::fromUtf8(q.answer)},
                               {"image", demo::pictureUrl(ctx, QString::fromLatin1(q.seed), 710, 500)},
                               {"option", options}});
    }
    return out;
}

void guessRoutes(demo::Routes& server, const Context& ctx) {
    // Without `result`: the day's state and questions. `result`=0 spends a
    // chance (a wrong answer); `result`=1 passes the day and names the reward.
    server.Get("/api/guess", [ctx](const httplib::Request& req, httplib::Response& res) {
        const QString ak = demo::accessKey(req);
        bool ok = true;
        const auto result = demo::intParam(req, "result", &ok);
        if (!ok || (result && *result != 0 && *result != 1)) {
            demo::sendError(res, QStringLiteral("参数错误"));
            return;
        }
        QJsonObject body = GuessState::instance().with(ak, [&](GuessDay& day) {
            if (!result) {
                if (day.passed) return QJsonObject{{"code", 1}, {"result", true}, {"id", rewardAlbumId()}};
                return QJsonObject{{"code", 1},
                                   {"result", false},
                                   {"chance", day.chances},
                                   {"data", day.chances > 0 ? guessQuestions(ctx) : QJsonArray()}};
            }
            if (*result == 0) {
                if (day.chances > 0) --day.chances;
                return QJsonObject{{"code", 1}, {"chance", day.chances}};
            }
            if (day.chances < 1 && !day.passed)
                return QJsonObject{{"code", 0}, {"msg", QStringLiteral("今天的机会用完了")}};
            day.passed = true;
            return QJsonObject{{"code", 1}, {"result", true}, {"id", rewardAlbumId()}};
        });
        demo::sendJson(res, body);
    });
}

} // namespace

DEMO_ROUTES(game) {
    guessRoutes(server, ctx);
}
