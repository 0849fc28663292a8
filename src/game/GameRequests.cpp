#include "GameRequests.h"

#include "GameLog.h"
#include "core/Coerce.h"
#include "core/Function.h"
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

// A count the server sends as a number or as a text of digits; nothing for
// anything else (a missing count included), which is no count of zero.
std::optional<int> countOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
        return int(coerce::toInt(value));
    case QMetaType::QString: {
        bool ok = false;
        const int n = value.toString().trimmed().toInt(&ok);
        if (ok) return n;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// A text the server sent as a string or a number; nothing for anything else
// (an object, a list, null, a boolean), which is no text.
std::optional<QString> textOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return coerce::toString(value);
    default:
        return std::nullopt;
    }
}

constexpr int kGuessOptions = 4; // the screen's option labels

// Why a question of the guess game cannot be played, or nothing when it can.
// It needs the address of its picture, its answer, and the options to choose
// from: texts, no more than the screen shows, the answer among them (else
// every tap on it would be wrong and spend a chance).
std::optional<QString> unplayable(const QVariant& item) {
    if (item.typeId() != QMetaType::QVariantMap) return QStringLiteral("not an object");
    const QVariantMap question = item.toMap();
    const QVariant image = question.value(QStringLiteral("image"));
    if (image.typeId() != QMetaType::QString || image.toString().trimmed().isEmpty())
        return QStringLiteral("no picture address");
    const std::optional<QString> answer = textOf(question.value(QStringLiteral("answer")));
    if (!answer || answer->isEmpty()) return QStringLiteral("no answer");
    const QVariant options = question.value(QStringLiteral("option"));
    if (options.typeId() != QMetaType::QVariantList) return QStringLiteral("no option list");
    const QVariantList list = options.toList();
    if (list.size() > kGuessOptions) return QStringLiteral("more than %1 options").arg(kGuessOptions);
    bool answerAmong = false;
    for (const QVariant& option : list) {
        const std::optional<QString> text = textOf(option);
        if (!text) return QStringLiteral("an option that is no text");
        answerAmong = answerAmong || *text == *answer;
    }
    if (!answerAmong) return QStringLiteral("the answer is not among the options");
    return std::nullopt;
}

// The day's round: a day already passed names its album; else the chances
// left, and the questions that can be played, in order (the others are left
// out, and logged). A round without its chances, whose questions are no list,
// or with chances left but no question to play, is none.
std::optional<game::GuessRound> roundOf(const ReplyEnvelope& reply) {
    game::GuessRound round;
    round.passedToday = coerce::toBool(reply.value(QStringLiteral("result")));
    if (round.passedToday) {
        round.albumId = core::AlbumId::fromVariant(reply.value(QStringLiteral("id")));
        if (round.albumId.isEmpty()) return std::nullopt;
        return round;
    }
    const std::optional<int> chance = countOf(reply.value(QStringLiteral("chance")));
    const std::optional<QVariantList> questions = requests::dataItems(reply);
    if (!chance || !questions) return std::nullopt;
    round.chance = *chance;
    for (qsizetype i = 0; i < questions->size(); ++i) {
        const QVariant& q = questions->at(i);
        if (const std::optional<QString> why = unplayable(q)) {
            qCWarning(lcGame).noquote() << "guess round: question" << i << "left out:" << *why;
            continue;
        }
        round.questions.append(q);
    }
    // Without a chance nothing is played: the questions do not matter.
    if (round.chance >= 1 && round.questions.isEmpty()) {
        qCWarning(lcGame) << "guess round: chances left but no question to play, of" << questions->size();
        return std::nullopt;
    }
    return round;
}

// The chances left after a wrong answer.
std::optional<int> chancesLeft(const ReplyEnvelope& reply) {
    return countOf(reply.value(QStringLiteral("chance")));
}

// The quiz's questions as texts.
std::optional<QStringList> quizQuestionsOf(const ReplyEnvelope& reply) {
    const std::optional<QVariantList> data = requests::dataItems(reply);
    if (!data) return std::nullopt;
    QStringList questions;
    for (const QVariant& q : *data) {
        const std::optional<QString> text = textOf(q);
        if (!text) {
            qCWarning(lcGame) << "quiz: question" << questions.size() << "is no text";
            return std::nullopt;
        }
        questions.append(*text);
    }
    return questions;
}

// The ranking, a list, and the visitor's own entry: an empty `user` (none,
// null, [] or {}) is a visitor not ranked.
std::optional<game::GuessLeaderboard> leaderboardOf(const ReplyEnvelope& reply) {
    const QVariant user = reply.value(QStringLiteral("user"));
    const bool unranked = FunctionBase::empty(user);
    if (!unranked && user.typeId() != QMetaType::QVariantMap) return std::nullopt;
    const QVariant rank = reply.value(QStringLiteral("rank"));
    if (rank.typeId() != QMetaType::QVariantList || !requests::holdsRecords(rank.toList()))
        return std::nullopt;
    game::GuessLeaderboard board;
    board.mine = game::LMRGuessLeaderboardModel(unranked ? QVariantMap() : user.toMap());
    board.rank = records::recordsOfArray<game::LMRGuessLeaderboardModel>(rank);
    return board;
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
    requests::sendFor(quizQuestionsEndpoint(), {{QStringLiteral("id"), questionSetId}}, context,
                      quizQuestionsOf, std::move(loaded), std::move(failed));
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

shell::ListPaging::Request LMRGameRequests::gameNewsPage(std::optional<qint64> lastTime, Banners banners) {
    shell::ListPaging::Request request =
        shell::ListPaging::request(gameNewsEndpoint(), gameNewsFields(lastTime), gameNewsItems());
    if (banners)
        request.replied = [banners = std::move(banners)](const ReplyEnvelope& reply) {
            // The list reads the page the same way after this: banners beside
            // a page it does not take are not taken either.
            if (!requests::recordItemsAt(reply, gameNewsItems())) return;
            const auto read = requests::itemRecordsAt<LMRGameNewsADModel>(
                {QStringLiteral("carousel"), QStringLiteral("data")});
            if (const auto list = read(reply)) banners(*list);
        };
    return request;
}

shell::ListPaging::Request LMRGameRequests::gameTopics() {
    return daily::moreNewsPage(kTopicCategory);
}

void LMRGameRequests::guessRound(QObject* context, std::function<void(const GuessRound&)> loaded,
                                 requests::Failed failed) {
    requests::sendFor(guessEndpoint(), {}, context, roundOf, std::move(loaded), std::move(failed));
}

void LMRGameRequests::guessWrong(QObject* context, std::function<void(int)> loaded, requests::Failed failed) {
    requests::sendFor(guessEndpoint(), {{QStringLiteral("result"), 0}}, context, chancesLeft,
                      std::move(loaded), std::move(failed));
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
            // The pass counts all the same; only the album to open is missing.
            const core::AlbumId albumId = core::AlbumId::fromVariant(reply.value(QStringLiteral("id")));
            if (albumId.isEmpty()) return toCaller(requests::Error::damaged());
            if (passed && caller.alive()) passed(albumId);
        },
        toCaller);
}

void LMRGameRequests::guessLeaderboard(QObject* context, std::function<void(const GuessLeaderboard&)> loaded,
                                       requests::Failed failed) {
    requests::sendFor(guessLeaderboardEndpoint(), {}, context, leaderboardOf, std::move(loaded),
                      std::move(failed));
}

} // namespace game
