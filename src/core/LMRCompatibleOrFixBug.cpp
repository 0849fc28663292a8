/*
 * Runs two launch-time data migrations in order: first it moves an old cache file and its
 * downloads folder into the info folder, then it clears cached painting lists when the app version
 * changes.
 */
#include "LMRCompatibleOrFixBug.h"

#include "CacheManager.h"
#include "FileManager.h"
#include "LMRConstant.h"
#include "platform/base/Configuration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThreadPool>

void LMRCompatibleOrFixBug::handleCompatibleOrFixBug() {
    moveCacheFolderToInfoFolder_1_6_1();
    updateClearDataCache();
}

void LMRCompatibleOrFixBug::moveCacheFolderToInfoFolder_1_6_1() {
    const auto& cfg = platform::Configuration::instance();
    const QString version = cfg.shortVersion();
    // Runs only when the installed short version is 1.6.1 or 1.7.
    if (version != QLatin1String("1.6.1") && version != QLatin1String("1.7")) return;
    const QString oldPlist = QDir(cfg.cachesPath()).filePath("Varnel-Default.plist");
    const QFileInfo old(oldPlist);
    // Nothing is done unless the old plist exists as a file.
    if (!old.exists() || old.isDir()) return;
    FileManager::createInfoFolder();
    const QString target = QDir(FileManager::infoPath()).filePath(CacheManager::FileName);
    if (!QFile::rename(oldPlist, target))
        return; // the target exists already, or the move failed: leave the old files alone
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    const QString oldDownloads = QDir(cfg.cachesPath()).filePath(LMRConstant::FolderDownload);
    if (!QFileInfo(oldDownloads).isDir()) return;
    const QString newDownloads = QDir(FileManager::infoPath()).filePath(LMRConstant::FolderDownload);
    // The downloads folder is renamed on a pool thread at lowest priority, so the launch does not
    // wait for it.
    QThreadPool::globalInstance()->start(
        [oldDownloads, newDownloads] { QDir().rename(oldDownloads, newDownloads); }, QThread::LowestPriority);
}

void LMRCompatibleOrFixBug::updateClearDataCache() {
    const QString current = platform::Configuration::instance().shortVersion();
    const QString previous = CacheManager::valueForKey(LMRConstant::KeyPreviousAppVersion).toString();
    // An empty previous version, as on a first launch, also clears the lists. Saving the current
    // version makes later launches of the same version skip this step.
    if (!previous.isEmpty() && previous == current) return;
    CacheManager::removeObjectForKey(LMRConstant::KeyOriginalPaintingList);
    CacheManager::removeObjectForKey(LMRConstant::KeyUserOriginalList);
    CacheManager::saveValue(current, LMRConstant::KeyPreviousAppVersion);
}
