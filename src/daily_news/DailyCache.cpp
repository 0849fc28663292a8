#include "DailyCache.h"

#include "core/CacheManager.h"
#include "core/LMRConstant.h"

namespace daily {

const QStringList& allListKeys() {
    using namespace LMRConstant;
    static const QStringList keys{
        KeyDailyWallList,          KeyDailyAllCPList,         KeyDailyAllZBList, KeyDailyAllCOSList,
        KeyDailyAllRCList,         KeyDailyAllTCList,         KeyDailyAllFJList, KeyDailyDayLearboardList,
        KeyDailyWeekLearboardList, KeyDailyMonthLearboardList};
    return keys;
}

const QStringList& cellListKeys() {
    using namespace LMRConstant;
    static const QStringList keys{
        KeyDailyWallList,  KeyDailyAllCPList,        KeyDailyAllZBList,         KeyDailyAllCOSList,
        KeyDailyAllRCList, KeyDailyDayLearboardList, KeyDailyWeekLearboardList, KeyDailyMonthLearboardList};
    return keys;
}

QString typeKey(qint64 type) {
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

namespace {
// `change` returns false to remove the post.
QStringList walk(const QString& postId, const std::function<bool(LMRDailyWallListModel&)>& change,
                 const QStringList& keys) {
    QStringList written;
    for (const QString& key : allListKeys()) {
        if (!keys.contains(key) || !CacheManager::hasCache(key)) continue;
        QList<LMRDailyWallListModelPtr> posts = CacheManager::records<LMRDailyWallListModel>(key);
        for (int i = 0; i < posts.size(); ++i) {
            if (!posts[i] || posts[i]->Id != postId) continue;
            if (!change(*posts[i])) posts.removeAt(i);
            CacheManager::saveRecords(posts, key);
            written << key;
            break;
        }
    }
    return written;
}
} // namespace

QStringList rewritePost(const QString& postId, const std::function<void(LMRDailyWallListModel&)>& change,
                        const QStringList& keys) {
    return walk(
        postId,
        [&change](LMRDailyWallListModel& post) {
            change(post);
            return true;
        },
        keys);
}

QStringList removePost(const QString& postId, const QStringList& keys) {
    return walk(
        postId, [](LMRDailyWallListModel&) { return false; }, keys);
}

} // namespace daily
