#include "GameRequests.h"

#include "core/Coerce.h"
#include "core/LMRConstant.h"
#include "core/RequestLayer.h"
#include "core/SignedInRecord.h"
#include "daily_news/DailyRequests.h"
#include "platform/base/LifetimeGuard.h"

namespace game {

namespace {

using requests::Endpoint;
using requests::Params;
using requests::send;

constexpr double kNewsTimeout = 30;
const QString kTopicCategory = QStringLiteral("游戏资讯");

// The endpoints. Their addresses follow the configured hosts, so they are
// made when sent.
Endpoint activityDetailEndpoint() {
    return Endpoint::get("activity_detail", LMRConstant::URLActivityDetail());
}
Endpoint activityLeaderboardEndpoint() {
    return Endpoint::get("activity_leaderboard", LMRConstant::URLActivityLeaderboard());
}
Endpoint activityLikeEndpoint() {
    return Endpoint::post("activity_like", LMRConstant::URLApiUpdateActivityLike(), Params::Common);
}
Endpoint activityListEndpoint() {
    return Endpoint::get("activity_all", LMRConstant::URLActivityAll());
}
Endpoint quizQuestionsEndpoint() {
    return Endpoint::get("guess_question", LMRConstant::URLActivityGuessQuestion());
}
Endpoint quizAnswersEndpoint() {
    return Endpoint::protectedPost("guess_answer", LMRConstant::URLActivityGuessAnswer());
}
Endpoint gameNewsEndpoint() {
    return Endpoint::get("gamenews", LMRConstant::URLApiGamenews(), Params::Common).within(kNewsTimeout);
}
Endpoint guessEndpoint() {
    return Endpoint::get("guess", LMRConstant::URLApiGuess(), Params::Common);
}
Endpoint guessLeaderboardEndpoint() {
    return Endpoint::get("guess_leaderboard", LMRConstant::URLApiGuessLeaderboard(), Params::Common);
}

// The question objects of a round, in order; anything else is left out.
QVariantList questionsOf(const QVariant& data) {
    QVariantList out;
    if (data.typeId() != QMetaType::QVariantList) return out;
    for (const QVariant& q : data.toList())
        if (q.typeId() == QMetaType::QVariantMap) out.append(q);
    return out;
}

} // namespace

void LMRGameRequests::activityDetail(const core::ActivityId& activityID, QObject* context,
                                     std::function<void(const LMRActivityInfoModelPtr&)> loaded,
                                     requests::Failed failed) {
    requests::sendFor(activityDetailEndpoint(), {{QStringLiteral("id"), activityID.toInt()}}, context,
                      requests::dataRecord<LMRActivityInfoModel>, std::move(loaded), std::move(failed));
}

void LMRGameRequests::activityPrizeUsers(const core::ActivityId& activityID, QObject* context,
                                         Records<LMRActivityPrizeUserModel> loaded, requests::Failed failed) {
    requests::sendFor(activityLeaderboardEndpoint(), {{QStringLiteral("id"), activityID.toInt()}}, context,
                      requests::dataRecords<LMRActivityPrizeUserModel>, std::move(loaded), std::move(failed));
}

void LMRGameRequests::activityLike(const core::ActivityId& aid, std::function<void(bool taken)> taken) {
    requests::sendWrite(activityLikeEndpoint(), {{QStringLiteral("aid"), aid.toInt()}}, std::move(taken));
}

shell::ListPaging::Request LMRGameRequests::activityList() {
    return shell::ListPaging::request(activityListEndpoint(), {});
}

void LMRGameRequests::quizQuestions(qint64 questionSetId, QObject* context,
                                    std::function<void(const QStringList&)> loaded, requests::Failed failed) {
    send(
        quizQuestionsEndpoint(), {{QStringLiteral("id"), questionSetId}}, context,
        [loaded](const ReplyEnvelope& reply) {
            QStringList questions;
            const QVariant data = reply.data();
            if (data.typeId() == QMetaType::QVariantList)
                for (const QVariant& q : data.toList())
                    questions.append(coerce::toString(q));
            if (loaded) loaded(questions);
        },
        failed);
}

void LMRGameRequests::quizAnswers(qint64 questionSetId, const core::ActivityId& aid,
                                  const QStringList& answers, QObject* context,
                                  std::function<void()> accepted, requests::Failed failed) {
    QVariantList answerList;
    for (const QString& a : answers)
        answerList.append(a);
    const QVariantMap fields{{QStringLiteral("id"), questionSetId},
                             {QStringLiteral("aid"), aid.toInt()},
                             {QStringLiteral("answer"), answerList}};
    send(
        quizAnswersEndpoint(), fields, context,
        [accepted](const ReplyEnvelope&) {
            if (accepted) accepted();
        },
        failed);
}

namespace {
QVariantMap gameNewsFields(std::optional<qint64> lastTime) {
    QVariantMap fields;
    if (lastTime) fields.insert(QStringLiteral("lastTime"), qlonglong(*lastTime));
    return fields;
}
const QStringList& gameNewsItems() {
    static const QStringList path{QStringLiteral("post"), QStringLiteral("data")};
    return path;
}
} // namespace

void LMRGameRequests::gameNews(std::optional<qint64> lastTime, QObject* context,
                               std::function<void(const GameNewsPage&)> loaded, requests::Failed failed) {
    send(
        gameNewsEndpoint(), gameNewsFields(lastTime), context,
        [loaded](const ReplyEnvelope& reply) {
            GameNewsPage page;
            page.banners = gameNewsBanners(reply);
            const auto items = requests::itemsAt(reply, gameNewsItems());
            page.readable = items.has_value();
            if (items) {
                page.ended = items->isEmpty();
                page.groups = records::recordsOfArray<LMRNewsDataModel>(*items);
            }
            if (loaded) loaded(page);
        },
        failed);
}

shell::ListPaging::Request LMRGameRequests::gameNewsPage(std::optional<qint64> lastTime) {
    return shell::ListPaging::request(gameNewsEndpoint(), gameNewsFields(lastTime), gameNewsItems());
}

QList<LMRGameNewsADModelPtr> LMRGameRequests::gameNewsBanners(const ReplyEnvelope& reply) {
    const QVariant banners = reply.value(QStringLiteral("carousel")).toMap().value(QStringLiteral("data"));
    return records::recordsOfArray<LMRGameNewsADModel>(
        banners.typeId() == QMetaType::QVariantList ? banners : QVariant());
}

shell::ListPaging::Request LMRGameRequests::gameTopics() {
    return daily::moreNewsPage(kTopicCategory);
}

void LMRGameRequests::guessRound(QObject* context, std::function<void(const GuessRound&)> loaded,
                                 requests::Failed failed) {
    send(
        guessEndpoint(), {}, context,
        [loaded](const ReplyEnvelope& reply) {
            GuessRound round;
            round.passedToday = coerce::toBool(reply.value(QStringLiteral("result")));
            round.albumId = core::AlbumId::fromVariant(reply.value(QStringLiteral("id")));
            round.chance = int(coerce::toInt(reply.value(QStringLiteral("chance"))));
            round.questions = questionsOf(reply.data());
            if (loaded) loaded(round);
        },
        failed);
}

void LMRGameRequests::guessWrong(QObject* context, std::function<void(int)> loaded, requests::Failed failed) {
    send(
        guessEndpoint(), {{QStringLiteral("result"), 0}}, context,
        [loaded](const ReplyEnvelope& reply) {
            if (loaded) loaded(int(coerce::toInt(reply.value(QStringLiteral("chance")))));
        },
        failed);
}

void LMRGameRequests::guessPassed(QObject* context, std::function<void(const core::AlbumId&)> passed,
                                  requests::Failed failed) {
    // Sent without the context: the day passed counts even when the screen
    // has gone by the time the answer arrives. Only the callbacks follow it.
    const platform::LifetimeGuard caller(context);
    auto toCaller = [caller, failed](const requests::Error& e) {
        if (failed && caller.alive()) failed(e);
    };
    send(
        guessEndpoint(), {{QStringLiteral("result"), 1}}, nullptr,
        [caller, passed, toCaller, player = SignedInRecord::current()](const ReplyEnvelope& reply) {
            if (!coerce::toBool(reply.value(QStringLiteral("result"))))
                return toCaller(requests::Error::refusal(reply));
            player.change([](LMRUserInfoModel& user) { user.guessPass += 1; });
            if (passed && caller.alive())
                passed(core::AlbumId::fromVariant(reply.value(QStringLiteral("id"))));
        },
        toCaller);
}

void LMRGameRequests::guessLeaderboard(QObject* context, std::function<void(const GuessLeaderboard&)> loaded,
                                       requests::Failed failed) {
    send(
        guessLeaderboardEndpoint(), {}, context,
        [loaded](const ReplyEnvelope& reply) {
            GuessLeaderboard board;
            const QVariant user = reply.value(QStringLiteral("user"));
            board.mine = LMRGuessLeaderboardModel(user.typeId() == QMetaType::QVariantMap ? user.toMap()
                                                                                          : QVariantMap());
            board.rank =
                records::recordsOfArray<LMRGuessLeaderboardModel>(reply.value(QStringLiteral("rank")));
            if (loaded) loaded(board);
        },
        failed);
}

} // namespace game
