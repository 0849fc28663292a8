#include "OriginalLikes.h"

#include "OriginalsRecords.h"
#include "core/Function.h"
#include "core/LMRConstant.h"
#include "shell/FunctionLogin.h"
#include "shell/LMRAnimateHelper.h"

namespace originals {

namespace {
template <class Record> likes::State recordedLike(const Record& painting) {
    return {painting.liked != 0, painting.likedNum};
}

template <class Record> bool copyLike(Record& painting, const likes::State& like) {
    const qint64 liked = like.liked ? 1 : 0;
    if (painting.liked == liked && painting.likedNum == like.count) return false;
    painting.liked = liked;
    painting.likedNum = like.count;
    return true;
}
} // namespace

QString albumKey(const core::PaintingId& oid) {
    const QString text = oid.toString();
    bool number = false;
    const qint64 id = text.trimmed().toLongLong(&number);
    return number ? QString::number(id) : text;
}

likes::State likeOf(const LMROriginalListModel& painting) {
    return recordedLike(painting);
}

likes::State likeOf(const LMROriginalDetailModel& painting) {
    return recordedLike(painting);
}

likes::State shownLike(likes::Kind kind, const QString& id, const likes::State& recorded) {
    return likes::Store::shared().stateOr(kind, id, recorded);
}

void heardLike(const core::PaintingId& oid, const likes::State& replied) {
    auto& store = likes::Store::shared();
    const QString id = oid.toString();
    if (store.state(likes::Kind::Painting, id)) store.seen(likes::Kind::Painting, id, replied);
}

bool takeLike(LMROriginalListModel& painting, const likes::State& like) {
    return copyLike(painting, like);
}

bool takeLike(LMROriginalDetailModel& painting, const likes::State& like) {
    return copyLike(painting, like);
}

QString countText(qint64 count) {
    return QStringLiteral("+%1").arg(count);
}

void followCachedLikes() {
    auto& store = likes::Store::shared();
    store.followList<LMROriginalListModel>(
        QString::fromLatin1(LMRConstant::KeyOriginalPaintingList), likes::Kind::Painting,
        [](const LMROriginalListModel& p) { return p.oid.toString(); },
        [](LMROriginalListModel& p, const likes::State& s) { return copyLike(p, s); });
    store.followList<LMROriginalListModel>(
        QString::fromLatin1(LMRConstant::KeyOriginalAlbumList), kAlbumLikes,
        [](const LMROriginalListModel& a) { return albumKey(a.oid); },
        [](LMROriginalListModel& a, const likes::State& s) { return copyLike(a, s); });
    // The signed-in painter's own paintings show only the count, as text.
    store.followList<LMRUserOriginalModel>(
        QString::fromLatin1(LMRConstant::KeyUserOriginalList), likes::Kind::Painting,
        [](const LMRUserOriginalModel& p) { return p.pid.toString(); },
        [](LMRUserOriginalModel& p, const likes::State& s) {
            const QString count = QString::number(s.count);
            if (p.like == count) return false;
            p.like = count;
            return true;
        });
}

QString smallHeart(bool liked) {
    return liked ? QStringLiteral("liked-red-small") : QStringLiteral("liked-gray-small");
}

void likeTapped(QWidget* card, QWidget* heart, const std::function<bool()>& take) {
    if (!FunctionBase::login()) {
        presentLoginViewController(card);
        return;
    }
    if (take && take()) LMRAnimateHelper::springWithView(heart, 0.5);
}

} // namespace originals
