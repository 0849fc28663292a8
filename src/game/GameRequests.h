#pragma once

#include "GameRecords.h"
#include "LMRActivityInfoModel.h"
#include "core/Ids.h"
#include "core/RequestLayer.h"
#include "shell/ListPaging.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <optional>

namespace game {

// The day's round of the guess game.
struct GuessRound {
    bool passedToday = false; // the day's set is already passed: open `albumId`
    core::AlbumId albumId;    // as the server sent it
    int chance = 0;           // chances left
    // The question objects that can be played (image, option, answer), in
    // the server's order: each has its picture's address, its answer, and up
    // to four options as texts, the answer among them.
    QVariantList questions;
};

struct GuessLeaderboard {
    LMRGuessLeaderboardModel mine; // empty (not ranked) when the reply has no entry for the visitor
    QList<LMRGuessLeaderboardModelPtr> rank;
};

// The game's requests, one operation each. Every operation sends its request
// with the parameters, write kind, timeout and mode the server expects, reads
// the reply once and hands its caller the records it needs, or the reason it
// got none. Callbacks may be empty; with a `context`, none runs once it has gone.
class LMRGameRequests {
public:
    template <class T> using Records = std::function<void(const QList<std::shared_ptr<T>>& records)>;

    LMRGameRequests() = delete;

    // GET /activity/detail?id= (no common parameters): the activity, when the
    // reply's `data` is an object.
    static void activityDetail(const core::ActivityId& activityID, QObject* context,
                               std::function<void(const LMRActivityInfoModelPtr& activity)> loaded,
                               requests::Failed failed);
    // GET /activity/leaderboard?id=: the prize winners, when `data` is a list.
    static void activityPrizeUsers(const core::ActivityId& activityID, QObject* context,
                                   Records<LMRActivityPrizeUserModel> loaded, requests::Failed failed = {});
    // POST /api/updateActivityLike with aid: like and unlike alike; `taken`
    // hears whether the server took it.
    static void activityLike(const core::ActivityId& aid, std::function<void(bool taken)> taken = {});
    // The activity list's page request: GET /Activity/all, no parameters of
    // its own (the list adds its paging keys).
    static shell::ListPaging::Request activityList();

    // GET /activity/guessquestion?id=: the quiz's questions as texts; an
    // empty `data` is none. A `data` that is no list, or a question that is
    // no text (an object, a list, null), is Damaged: the answers go back one
    // per question in order, so none may be left out.
    static void quizQuestions(qint64 questionSetId, QObject* context,
                              std::function<void(const QStringList& questions)> loaded,
                              requests::Failed failed);
    // The quiz's answers, one per question in order, as a protected write to
    // /activity/guessanswer (id, aid, answer[]; no common parameters).
    static void quizAnswers(qint64 questionSetId, const core::ActivityId& aid, const QStringList& answers,
                            QObject* context, std::function<void()> accepted, requests::Failed failed);

    // The game news' page request: GET /api/gamenews (common parameters, and
    // lastTime for a later page), within 30 s, its items under `post.data`.
    // `banners`, when given, gets the banners the reply carries under
    // `carousel.data` (none for an empty or missing list) before the page is
    // read, and only when both can be read: banners that are no list, or a
    // page that the list cannot take, change no banner.
    using Banners = std::function<void(const QList<LMRGameNewsADModelPtr>& banners)>;
    static shell::ListPaging::Request gameNewsPage(std::optional<qint64> lastTime, Banners banners = {});
    // The game topics' page request: GET /news/more?cat=游戏资讯.
    static shell::ListPaging::Request gameTopics();

    // GET /api/guess (common parameters): the day's round. Questions that
    // cannot be played are left out. A day passed without its album, a round
    // without its chances or whose questions are no list, and a round with
    // chances left but no question to play, are Damaged.
    static void guessRound(QObject* context, std::function<void(const GuessRound& round)> loaded,
                           requests::Failed failed = {});
    // GET /api/guess with result=0: a wrong answer spends a chance; the
    // chances left (Damaged without them).
    static void guessWrong(QObject* context, std::function<void(int chance)> loaded, requests::Failed failed);
    // GET /api/guess with result=1: the whole set answered. A pass the server
    // confirms counts one more day passed for the user who sent it (not for
    // whoever is signed in by then), even once `context` has gone; `passed`
    // gets the reward album. A reply without the confirmation is Refused; a
    // confirmation without its album is Damaged (the day counted all the same).
    static void guessPassed(QObject* context, std::function<void(const core::AlbumId& albumId)> passed,
                            requests::Failed failed);
    // GET /api/guessLeaderboard (common parameters). An empty `user` is a
    // visitor not ranked; a `user` that is no object, or a reply whose
    // `rank` is no list (or missing), is Damaged.
    static void guessLeaderboard(QObject* context, std::function<void(const GuessLeaderboard& board)> loaded,
                                 requests::Failed failed = {});
};

} // namespace game
