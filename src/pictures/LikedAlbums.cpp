/*
 * Keeps the liked list in memory, read lazily from KeyUserLiked by ensureRead. Every accessor and
 * every change calls it first, so a change never lands on an unread list that a later read would
 * replace.
 */
#include "LikedAlbums.h"

#include "core/CacheManager.h"
#include "core/Coerce.h"
#include "core/LMRConstant.h"
#include "platform/base/Configuration.h"

namespace pictures {

LikedAlbums& LikedAlbums::shared() {
    static LikedAlbums* list = new LikedAlbums; // cells reach it from destructors
    return *list;
}

LikedAlbums::LikedAlbums() {
    // Another data folder is another installation with its own list.
    platform::Configuration::instance().addDataHomeHook([] { shared().m_read = false; });
}

void LikedAlbums::ensureRead() {
    if (m_read) return;
    m_read = true;
    m_records = CacheManager::records<LMRLikedModel>(LMRConstant::KeyUserLiked);
}

const QList<LMRLikedModelPtr>& LikedAlbums::records() {
    ensureRead();
    return m_records;
}

LMRLikedModelPtr LikedAlbums::withDataID(const core::AlbumId& dataID) {
    for (const auto& r : records())
        if (r->dataID == dataID) return r;
    return {};
}

LMRLikedModelPtr LikedAlbums::withAlbumId(const core::AlbumId& albumId) {
    for (const auto& r : records())
        if (r->dataID.toInt() == albumId.toInt()) return r;
    return {};
}

void LikedAlbums::prepend(const LMRLikedModelPtr& record) {
    ensureRead();
    // A null record is ignored; duplicates are not checked.
    if (record) m_records.prepend(record);
}

bool LikedAlbums::remove(const LMRLikedModelPtr& record) {
    ensureRead();
    // removeOne drops only the first entry holding this same pointer; false for a null or absent
    // record.
    return record && m_records.removeOne(record);
}

bool LikedAlbums::save() {
    ensureRead();
    QVariantList array;
    for (const auto& r : std::as_const(m_records))
        array.append(QVariant::fromValue(std::static_pointer_cast<platform::Codable>(r)));
    return CacheManager::saveObjectArray(array, LMRConstant::KeyUserLiked);
}

void LikedAlbums::reload() {
    m_read = false;
    ensureRead();
}

void LikedAlbums::clear() {
    // Marked read, so the next access does not bring the cached list back.
    m_read = true;
    m_records.clear();
}

} // namespace pictures
