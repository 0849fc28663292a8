#include "LikedActivities.h"

#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "core/LikeStore.h"
#include "platform/base/Configuration.h"

namespace game {

LikedActivities& LikedActivities::shared() {
    static LikedActivities* list = new LikedActivities; // as long as the process, like the like store
    return *list;
}

LikedActivities::LikedActivities() {
    // Every change is saved when made: another folder only needs reading anew.
    platform::Configuration::instance().addDataHomeHook([] {
        LikedActivities& l = shared();
        l.m_records.clear();
        l.m_made.clear();
        l.m_read = false;
    });
    // Whose like made a record ends with the user: the next user's unlike of
    // the same activity is a server like as far as this list knows.
    QObject::connect(&likes::Store::shared(), &likes::Store::cleared, [] { shared().m_made.clear(); });
}

const QList<LMRActivityLikedModelPtr>& LikedActivities::records() {
    if (!m_read) {
        m_read = true;
        m_records =
            CacheManager::records<LMRActivityLikedModel>(QLatin1String(LMRConstant::KeyActivityLiked));
    }
    return m_records;
}

LMRActivityLikedModelPtr LikedActivities::liked(const core::ActivityId& aid, const QString& title,
                                                const QString& coverImage) {
    records();
    auto record = std::make_shared<LMRActivityLikedModel>();
    record->aid = aid;
    record->title = title;
    record->coverImage = coverImage;
    m_records.prepend(record);
    m_made.insert(aid, record);
    save();
    return record;
}

void LikedActivities::unliked(const core::ActivityId& aid) {
    records();
    if (const LMRActivityLikedModelPtr mine = m_made.take(aid)) m_records.removeAll(mine);
    save();
}

void LikedActivities::save() {
    CacheManager::saveRecords(m_records, QLatin1String(LMRConstant::KeyActivityLiked));
}

} // namespace game
