#include "LMRDownloadManager.h"

#include "DownloadListSalvage.h"
#include "DownloadStore.h"
#include "LMRPhotoDetailModel.h"
#include "PicturesRequests.h"
#include "core/CacheManager.h"
#include "core/Coerce.h"
#include "core/FileManager.h"
#include "core/LMRConstant.h"
#include "platform/base/Configuration.h"
#include "platform/base/LogQuote.h"
#include "platform/base/PropertyList.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>

Q_LOGGING_CATEGORY(lcDownloads, "lumora.downloads")

using pictures::DownloadStore;

QList<LMRDownloadListModelPtr> LMRDownloadManager::records() {
    return DownloadStore::shared().records();
}

bool LMRDownloadManager::isSameAlbum(const core::AlbumId& a, const core::AlbumId& b) {
    const qint64 ia = a.toInt();
    return ia == b.toInt() && (ia != 0 || a == b);
}

LMRDownloadListModelPtr LMRDownloadManager::recordForDataID(const core::AlbumId& dataID) {
    for (const auto& r : records())
        if (isSameAlbum(r->dataID, dataID)) return r;
    return {};
}

bool LMRDownloadManager::saveDownloadList() {
    return DownloadStore::shared().save();
}

void LMRDownloadManager::handleDownloadList() {
    // A list nobody read this run has no download running.
    if (!DownloadStore::shared().isRead()) return;
    bool changed = false;
    for (const auto& r : records()) {
        if (r->status() != LMRDownloadStatusDownloading) continue;
        r->setStatus(LMRDownloadStatusInterrupted);
        changed = true;
    }
    // Every other change was saved when it was made (a start, a stop, the end,
    // a delete): a long list is not written again for nothing at every quit.
    if (changed) saveDownloadList();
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
    DownloadStore::shared().remove(record);
    saveDownloadList();
    if (success) success();
}

LMRDownloadListModelPtr LMRDownloadManager::startDownload(const LMRDownloadListModelPtr& record) {
    if (!record) return {};
    if (auto existing = recordForDataID(record->dataID)) {
        if (existing->status() != LMRDownloadStatusDone) existing->continueDownloadImages();
        return existing;
    }
    DownloadStore::shared().prepend(record);
    // Saved and started at once: the chain does not wait for the file, which
    // a long list takes a while to write. The save is on its way meanwhile; a
    // download cut off by a kill before the file lists it leaves its folder,
    // which the downloads screen lists again (restoreLostDownloads).
    saveDownloadList();
    record->downloadImages();
    return record;
}

// ---------------------------------------------------------------------------
// Albums on disk that no record names

QString LMRDownloadManager::albumIdOfFolder(const QString& folder) {
    static const QRegularExpression form(QStringLiteral("^(?:album[_-])?([0-9]{1,18})$"));
    const QRegularExpressionMatch m = form.match(folder);
    return m.hasMatch() ? m.captured(1) : QString();
}

namespace {

// Where versions before 1.6.1 kept downloaded albums and the cache file.
QString oldLayoutPath(const QString& name) {
    const QString caches = platform::Configuration::instance().cachesPath();
    return caches.isEmpty() ? QString() : QDir(caches).filePath(name);
}

// A real folder, not a link planted in its place.
bool isRealFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// Album folders an older version left where it kept them (the upgrade moves
// them only together with its cache file, and only where no download folder
// was made yet) come into the download folder, each where no folder of the
// same name is.
void adoptOldLayoutFolders() {
    const QString old = oldLayoutPath(QLatin1String(LMRConstant::FolderDownload));
    if (old.isEmpty() || !isRealFolder(old)) return;
    const QDir from(old);
    const QStringList names =
        from.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    if (names.isEmpty()) return;
    const QString root = FileManager::folderPath(QLatin1String(LMRConstant::FolderDownload));
    if (root.isEmpty() || !isRealFolder(root)) return;
    for (const QString& name : names) {
        const QString target = QDir(root).filePath(name);
        if (!FileManager::isPlainComponent(name) || QFileInfo::exists(target)) continue;
        if (QDir().rename(from.filePath(name), target))
            qCInfo(lcDownloads).noquote()
                << "album folder" << logQuote(name) << "moved from the older layout";
    }
    from.rmdir(old); // only when nothing is left in it
}

// Folders of the download folder that no record of the list names.
QStringList unlistedFolders() {
    const QDir root(QDir(FileManager::infoPath()).filePath(QLatin1String(LMRConstant::FolderDownload)));
    if (FileManager::infoPath().isEmpty() || !root.exists()) return {};
    QSet<QString> listed;
    for (const auto& r : LMRDownloadManager::records())
        listed.insert(r->fileName);
    QStringList out;
    for (const QString& name :
         root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name))
        if (!listed.contains(name) && FileManager::isPlainComponent(name)) out.append(name);
    return out;
}

// The records still readable in the refused lists the store kept aside, by
// folder name, the newest refused list first; then those of the cache files
// set aside whole; then those of the list an older version's cache file
// holds, where it is still in the older place.
QHash<QString, QVariantMap> salvagedByFolder() {
    static const QRegularExpression aside(QStringLiteral("^KeyDownloadList\\.damaged-\\d+(-\\d+)?$"));
    QStringList keys = CacheManager::allValue().keys().filter(aside);
    std::sort(keys.begin(), keys.end(), std::greater<>());
    QList<QByteArray> lists;
    for (const QString& key : std::as_const(keys)) {
        const QVariant raw = CacheManager::valueForKey(key);
        if (raw.typeId() == QMetaType::QByteArray) lists.append(raw.toByteArray());
    }
    lists += pictures::downloadListsOfSetAsideCacheFiles();
    const QString oldCache = oldLayoutPath(QStringLiteral("Varnel-Default.plist"));
    if (!oldCache.isEmpty() && QFileInfo(oldCache).isFile() && !QFileInfo(oldCache).isSymLink())
        if (const auto old = platform::plist::readFile(oldCache))
            lists.append(old->toMap().value(QLatin1String(LMRConstant::KeyDownloadList)).toByteArray());
    QHash<QString, QVariantMap> out;
    for (const QByteArray& list : std::as_const(lists)) {
        for (QVariantMap r : pictures::salvageDownloadRecords(list, LMRDownloadListModel::MaxStoredPages)) {
            const QString folder = LMRDownloadListModel::safeFolderName(
                r.value(QStringLiteral("fileName")).toString(), r.value(QStringLiteral("id")).toString());
            if (!out.contains(folder)) out.insert(folder, r);
        }
    }
    return out;
}

void restore(const QVariantMap& json, const QString& folder) {
    QVariantMap fields = json;
    fields.insert(QStringLiteral("fileName"), folder);
    auto record = std::make_shared<LMRDownloadListModel>(fields);
    if (record->fileName != folder) return;
    record->takeStateFromFiles();
    DownloadStore::shared().append(record);
    LMRDownloadManager::saveDownloadList();
    qCInfo(lcDownloads).noquote() << "album folder" << logQuote(folder) << "is listed again";
}

bool isListed(const QString& folder) {
    for (const auto& r : LMRDownloadManager::records())
        if (r->fileName == folder) return true;
    return false;
}

// The names of the pictures a folder holds: regular files with something in
// them, not a write still on its way, in the order their names count in.
QStringList picturesIn(const QString& path) {
    QStringList names;
    const QFileInfoList files =
        QDir(path).entryInfoList(QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& f : files)
        if (f.size() > 0 && !f.fileName().contains(QLatin1String(".tmp-")) &&
            FileManager::isPlainComponent(f.fileName()))
            names.append(f.fileName());
    QCollator order;
    order.setNumericMode(true);
    std::sort(names.begin(), names.end(), order);
    return names;
}

// An album folder as the disk holds it, when nothing tells more of it: its
// cover and pictures by their file names (which the download took from the
// pictures' addresses, so the album's details fit them later), titled by its
// id. It opens offline as far as its files go.
QVariantMap recordOnDisk(const QString& folder, const QString& id) {
    const QString path =
        QDir(FileManager::infoPath())
            .filePath(QLatin1String(LMRConstant::FolderDownload) + QLatin1Char('/') + folder);
    const QString cover = picturesIn(QDir(path).filePath(QStringLiteral("cover"))).value(0);
    QVariantList images;
    for (const QString& name : picturesIn(path))
        if (name != cover) images.append(name);
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), id.isEmpty() ? folder : QStringLiteral("图集 %1").arg(id)},
            {QStringLiteral("coverImage"), cover},
            {QStringLiteral("images"), images}};
}

// The album's details from the server, over what a record made from the disk
// guessed; the files already there are kept and counted.
void completeWith(const LMRDownloadListModelPtr& record, const LMRPhotoDetailModel& detail) {
    if (!detail.title.isEmpty()) record->title = detail.title;
    record->coverImage = detail.coverImage;
    record->imageURLs = detail.imageURLs;
    if (!record->isRunning()) record->takeStateFromFiles();
    LMRDownloadManager::saveDownloadList();
    qCInfo(lcDownloads).noquote() << "album" << logQuote(record->dataID.toString())
                                  << "listed from the disk has its details again";
}

} // namespace

bool LMRDownloadManager::isListedFromDiskOnly(const LMRDownloadListModel& record) {
    return QUrl(record.coverImage).scheme().isEmpty();
}

void LMRDownloadManager::restoreLostDownloads(QObject* context, std::function<void()> changed) {
    adoptOldLayoutFolders();
    completeDiskOnlyRecords(context, changed);
    const QStringList lost = unlistedFolders();
    if (lost.isEmpty()) return;
    const QHash<QString, QVariantMap> salvaged = salvagedByFolder();
    bool any = false;
    for (const QString& folder : lost) {
        if (salvaged.contains(folder)) {
            restore(salvaged.value(folder), folder);
            any = true;
            continue;
        }
        const QString id = albumIdOfFolder(folder);
        if (id.isEmpty()) {
            // Nothing to ask the server by: the disk is all there is.
            restore(recordOnDisk(folder, id), folder);
            any = true;
            continue;
        }
        QPointer<QObject> guard(context);
        pictures::lostAlbumDetail(
            core::AlbumId(id), context,
            [guard, folder, id, changed](const LMRPhotoDetailModelPtr& found) {
                // Listed meanwhile (another answer, or the user downloaded it again).
                if (!guard || isListed(folder)) return;
                const LMRPhotoDetailModel& detail = *found;
                QVariantList images;
                for (const QString& url : detail.imageURLs)
                    images.append(url);
                restore({{QStringLiteral("id"), detail.dataID.isEmpty() ? id : detail.dataID.toString()},
                         {QStringLiteral("title"), detail.title},
                         {QStringLiteral("coverImage"), detail.coverImage},
                         {QStringLiteral("images"), images}},
                        folder);
                if (changed) changed();
            },
            // Offline, or the server knows the album no more: listed as the
            // disk holds it, to be opened, completed later or deleted.
            [guard, folder, id, changed](const requests::Error&) {
                if (!guard || isListed(folder)) return;
                restore(recordOnDisk(folder, id), folder);
                if (changed) changed();
            });
    }
    if (any && changed) changed();
}

void LMRDownloadManager::completeDiskOnlyRecords(QObject* context, std::function<void()> changed) {
    for (const auto& record : records()) {
        if (!isListedFromDiskOnly(*record) || record->dataID.isEmpty()) continue;
        QPointer<QObject> guard(context);
        std::weak_ptr<LMRDownloadListModel> weak = record;
        pictures::lostAlbumDetail(
            record->dataID, context, [guard, weak, changed](const LMRPhotoDetailModelPtr& found) {
                const auto record = weak.lock();
                // Deleted meanwhile, or completed by an earlier answer.
                if (!guard || !record || !isListedFromDiskOnly(*record) || !records().contains(record))
                    return;
                completeWith(record, *found);
                if (changed) changed();
            });
    }
}
