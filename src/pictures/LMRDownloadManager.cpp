#include "LMRDownloadManager.h"

#include "core/CacheManager.h"
#include "core/Coerce.h"
#include "core/FileManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"

namespace {
QList<platform::CodablePtr>& downloadList() {
    return LMRConfigManager::sharedInstance()->downloadList();
}
} // namespace

QList<LMRDownloadListModelPtr> LMRDownloadManager::records() {
    QList<LMRDownloadListModelPtr> out;
    for (const platform::CodablePtr& c : downloadList())
        if (auto r = std::dynamic_pointer_cast<LMRDownloadListModel>(c)) out.append(r);
    return out;
}

bool LMRDownloadManager::isSameAlbum(const QString& a, const QString& b) {
    const qint64 ia = coerce::toInt(a);
    return ia == coerce::toInt(b) && (ia != 0 || a == b);
}

LMRDownloadListModelPtr LMRDownloadManager::recordForDataID(const QString& dataID) {
    for (const auto& r : records())
        if (isSameAlbum(r->dataID, dataID)) return r;
    return {};
}

bool LMRDownloadManager::saveDownloadList() {
    QVariantList array;
    for (const platform::CodablePtr& c : downloadList())
        array.append(QVariant::fromValue(c));
    return CacheManager::saveObjectArray(array, LMRConstant::KeyDownloadList);
}

void LMRDownloadManager::handleDownloadList() {
    for (const auto& r : records())
        if (r->status() == LMRDownloadStatusDownloading) r->setStatus(LMRDownloadStatusInterrupted);
    saveDownloadList();
}

void LMRDownloadManager::deletePhotoCollection(const LMRDownloadListModelPtr& record,
                                               std::function<void()> success, std::function<void()> error) {
    if (!record) {
        if (error) error();
        return;
    }
    record->cancelDownload();
    const QString folder = QString(LMRConstant::FolderDownload) + u'/' + record->fileName;
    if (!FileManager::isPlainComponent(record->fileName) || !FileManager::removeFolder(folder)) {
        if (error) error();
        return;
    }
    downloadList().removeIf([&](const platform::CodablePtr& c) { return c.get() == record.get(); });
    saveDownloadList();
    if (success) success();
}

LMRDownloadListModelPtr LMRDownloadManager::startDownload(const LMRDownloadListModelPtr& record) {
    if (!record) return {};
    if (auto existing = recordForDataID(record->dataID)) {
        if (existing->status() != LMRDownloadStatusDone) existing->continueDownloadImages();
        return existing;
    }
    downloadList().prepend(record);
    record->downloadImages();
    return record;
}
