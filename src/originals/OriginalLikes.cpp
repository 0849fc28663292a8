/*
 * Bridges painting and album records to the shared reaction store. It reads a record's like,
 * copies a store state back into a record, and sends taps through shell::tapLike with the matching
 * write request. Album likes are keyed by albumKey so they are held apart from painting likes with
 * the same id. followCachedLikes registers, for three cached lists, how to get each record's key
 * and how to write a state into it.
 */
#include "OriginalLikes.h"

#include "OriginalsRecords.h"
#include "OriginalsRequests.h"
#include "core/LMRConstant.h"
#include "shell/LMRAnimateHelper.h"
#include "shell/LikeTap.h"

namespace originals {

namespace {
// Any non-zero liked value counts as liked, so a stored 2 reads as liked.
template <class Record> reactions::State recordedLike(const Record& painting) {
    return {painting.liked != 0, painting.likedNum};
}

// Returns false without writing when both the flag and the count already match, so callers react
// only to a real change. The flag is stored as 0 or 1.
template <class Record> bool copyLike(Record& painting, const reactions::State& like) {
    const qint64 liked = like.liked ? 1 : 0;
    if (painting.liked == liked && painting.likedNum == like.count) return false;
    painting.liked = liked;
    painting.likedNum = like.count;
    return true;
}
} // namespace

// Text that is an integer after trimming becomes an integer key, so " 07 " gives 7. Any other
// text, such as "a7", is kept as a text key.
core::OriginalAlbumId albumKey(const core::PaintingId& oid) {
    const QString text = oid.toString();
    bool number = false;
    const qint64 id = text.trimmed().toLongLong(&number);
    return number ? core::OriginalAlbumId(id) : core::OriginalAlbumId(text);
}

reactions::State likeOf(const LMROriginalListModel& painting) {
    return recordedLike(painting);
}

reactions::State likeOf(const LMROriginalDetailModel& painting) {
    return recordedLike(painting);
}

void heardLike(const core::PaintingId& oid, const reactions::State& replied) {
    reactions::Store::shared().heard(oid, replied);
}

std::optional<reactions::State> tapPaintingLike(QWidget* host, const core::PaintingId& oid,
                                                const reactions::State& shown) {
    // The tap's write runs through likePainting with the painting's own id.
    return shell::tapLike(host, oid, shown, [oid](bool liked, reactions::Answered answered) {
        likePainting(oid, liked, std::move(answered));
    });
}

std::optional<reactions::State> tapAlbumLike(QWidget* host, const core::PaintingId& oid,
                                             const reactions::State& shown, bool sent) {
    // When sent is false, send stays empty and the tap changes only the shown state. The album id
    // for the request comes from the raw id value, while the store key comes from albumKey.
    reactions::Send send;
    if (sent)
        send = [album = core::OriginalAlbumId::fromVariant(oid.value())](bool liked,
                                                                         reactions::Answered answered) {
            likeAlbum(album, liked, std::move(answered));
        };
    return shell::tapLike(host, albumKey(oid), shown, send);
}

bool takeLike(LMROriginalListModel& painting, const reactions::State& like) {
    return copyLike(painting, like);
}

bool takeLike(LMROriginalDetailModel& painting, const reactions::State& like) {
    return copyLike(painting, like);
}

QString countText(qint64 count) {
    return QStringLiteral("+%1").arg(count);
}

void followCachedLikes() {
    auto& store = reactions::Store::shared();
    store.followList<LMROriginalListModel>(
        QString::fromLatin1(LMRConstant::KeyOriginalPaintingList),
        [](const LMROriginalListModel& p) { return p.oid; },
        [](LMROriginalListModel& p, const reactions::State& s) { return copyLike(p, s); });
    store.followList<LMROriginalListModel>(
        QString::fromLatin1(LMRConstant::KeyOriginalAlbumList),
        [](const LMROriginalListModel& a) { return albumKey(a.oid); },
        [](LMROriginalListModel& a, const reactions::State& s) { return copyLike(a, s); });
    // The signed-in painter's own paintings show only the count, as text.
    store.followList<LMRUserOriginalModel>(
        QString::fromLatin1(LMRConstant::KeyUserOriginalList),
        [](const LMRUserOriginalModel& p) { return p.pid; },
        [](LMRUserOriginalModel& p, const reactions::State& s) {
            // This record keeps only the count, as text, and ignores the liked flag. A count of 12
            // becomes "12", and text that is already equal returns false.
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
    // When the user is signed out, signedInOrAsk returns false and nothing else happens.
    if (!shell::signedInOrAsk(card)) return;
    // take may be empty, and the heart springs only when take reports a change.
    if (take && take()) LMRAnimateHelper::springWithView(heart, 0.5);
}

} // namespace originals
