/*
 * Names the ten cached daily lists and works on them through `CacheManager`. It finds or removes a
 * post by id, and ties each list to the shared reaction store. `likeState` and `applyLike` convert
 * between a list record and a reaction state. `followLikes` registers every list key with the
 * post's `Id` as its identity and `applyLike` as its writer. `tapLike` passes the shell's like tap
 * on to `likePost`.
 */
#include "DailyCache.h"

#include "DailyRequests.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "shell/LikeTap.h"

namespace daily {

const QStringList& allListKeys() {
    using namespace LMRConstant;
    // This order is the table order, and it decides which copy `cachedPost` returns and the order
    // `removePost` writes in.
    static const QStringList keys{
        KeyDailyWallList,          KeyDailyAllCPList,         KeyDailyAllZBList, KeyDailyAllCOSList,
        KeyDailyAllRCList,         KeyDailyAllTCList,         KeyDailyAllFJList, KeyDailyDayLearboardList,
        KeyDailyWeekLearboardList, KeyDailyMonthLearboardList};
    return keys;
}

QString typeKey(qint64 type) {
    // Types 0, 3 and 5 have their own lists; any other type, such as 7 or -1, maps to the FJ list.
    switch (type) {
    case 0:
        return QString::fromLatin1(LMRConstant::KeyDailyAllRCList);
    case 3:
        return QString::fromLatin1(LMRConstant::KeyDailyAllCOSList);
    case 5:
        return QString::fromLatin1(LMRConstant::KeyDailyAllTCList);
    default:
        return QString::fromLatin1(LMRConstant::KeyDailyAllFJList);
    }
}

reactions::State likeState(const LMRDailyWallListModel& post) {
    // Any nonzero `liked` reads as liked.
    return {post.liked != 0, post.likedNum, post.comments};
}

bool applyLike(LMRDailyWallListModel& post, const reactions::State& state) {
    const reactions::State before = likeState(post);
    post.liked = state.liked ? 1 : 0;
    post.likedNum = state.count;
    // A negative comment count means the state does not count comments, so the record's count is
    // kept.
    if (state.comments >= 0) post.comments = state.comments;
    // True only on a real change: applying the same state twice returns false the second time.
    return likeState(post) != before;
}

void followLikes() {
    for (const QString& key : allListKeys())
        reactions::Store::shared().followList<LMRDailyWallListModel>(
            key, [](const LMRDailyWallListModel& post) { return post.Id; }, applyLike);
}

std::optional<reactions::State> tapLike(QWidget* host, const core::PostId& postId,
                                        const reactions::State& shown) {
    return shell::tapLike(host, postId, shown, [postId](bool liked, reactions::Answered answered) {
        likePost(postId, liked, std::move(answered));
    });
}

LMRDailyWallListModelPtr cachedPost(const core::PostId& postId) {
    for (const QString& key : allListKeys()) {
        // Lists with no cache entry are skipped without reading them.
        if (!CacheManager::hasCache(key)) continue;
        for (const LMRDailyWallListModelPtr& post : CacheManager::records<LMRDailyWallListModel>(key))
            if (post && post->Id == postId) return post;
    }
    return nullptr;
}

QStringList removePost(const core::PostId& postId, const QStringList& keys) {
    QStringList written;
    for (const QString& key : allListKeys()) {
        // Keys not among the ten are ignored, and the order comes from the table, not from `keys`.
        if (!keys.contains(key) || !CacheManager::hasCache(key)) continue;
        QList<LMRDailyWallListModelPtr> posts = CacheManager::records<LMRDailyWallListModel>(key);
        for (int i = 0; i < posts.size(); ++i) {
            if (!posts[i] || posts[i]->Id != postId) continue;
            // Only the first match is removed, so later duplicates in the same list stay.
            posts.removeAt(i);
            CacheManager::saveRecords(posts, key);
            written << key;
            break;
        }
    }
    return written;
}

} // namespace daily
