#include "FileManager.h"

#include "LMRConstant.h"
#include "platform/Configuration.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

namespace {
const auto kPrivateDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const auto kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;

void makePrivateLibrary() {
    const QString lib = platform::Configuration::instance().libraryPath();
    QDir().mkpath(lib);
    QFile::setPermissions(lib, kPrivateDir);
}
} // namespace

QString FileManager::infoPath() { return QDir(platform::Configuration::instance().libraryPath()).filePath("Info"); }

bool FileManager::isPlainComponent(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == QChar(0))
            return false;
    return true;
}

QString FileManager::resolve(const QString& relative) {
    const QStringList parts = relative.split(u'/');
    for (const QString& p : parts)
        if (!isPlainComponent(p))
            return {};
    return QDir(infoPath()).filePath(parts.join(u'/'));
}

bool FileManager::hasFolder(const QString& path) {
    const QString full = resolve(path);
    return !full.isEmpty() && QFileInfo(full).isDir();
}

bool FileManager::hasFile(const QString& path) {
    const QString full = resolve(path);
    return !full.isEmpty() && QFileInfo::exists(full) && !QFileInfo(full).isDir();
}

QString FileManager::folderPath(const QString& name) {
    const QString full = resolve(name);
    if (full.isEmpty())
        return {};
    if (!QFileInfo(full).isDir()) {
        createInfoFolder();
        QDir().mkpath(full); // a failure shows later, when the caller writes
    }
    return full;
}

bool FileManager::removeFolder(const QString& name) {
    const QString full = resolve(name);
    if (full.isEmpty())
        return false;
    QFileInfo fi(full);
    if (!fi.exists() && !fi.isSymLink())
        return true;
    if (fi.isSymLink()) // never follow a link out of our folder
        return QFile::remove(full);
    if (!fi.isDir())
        return false;
    return QDir(full).removeRecursively();
}

bool FileManager::removeFile(const QString& path) {
    const QString home = QDir(platform::Configuration::instance().dataHome()).absolutePath() + u'/';
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!clean.startsWith(home))
        return false;
    QFileInfo fi(clean);
    if (!fi.exists() && !fi.isSymLink())
        return true;
    if (fi.isDir() && !fi.isSymLink())
        return false;
    return QFile::remove(clean);
}

QString FileManager::plistPath(const QString& name) {
    const QString full = resolve(name);
    if (full.isEmpty())
        return {};
    if (!QFileInfo::exists(full))
        createPlist(name);
    return full;
}

bool FileManager::createPlist(const QString& name) {
    const QString full = resolve(name);
    if (full.isEmpty())
        return false;
    createInfoFolder();
    QVariantMap fresh;
    fresh.insert("lumora", "lmr");
    return platform::plist::writeFile(full, fresh, platform::plist::Format::Xml, kPrivateFile);
}

QString FileManager::folderPathInLMRDownload(const QString& fileName) {
    if (!isPlainComponent(fileName))
        return {};
    return folderPath(QString(LMRConstant::FolderDownload) + u'/' + fileName);
}

QString FileManager::folderPathInLMRDownloadThumb(const QString& fileName) {
    if (!isPlainComponent(fileName))
        return {};
    return folderPath(QString(LMRConstant::FolderDownload) + u'/' + fileName + u'/' + LMRConstant::FolderThumbnail);
}

QString FileManager::folderPathInLMRDownloadCover(const QString& fileName) {
    if (!isPlainComponent(fileName))
        return {};
    return folderPath(QString(LMRConstant::FolderDownload) + u'/' + fileName + u'/' + LMRConstant::FolderCover);
}

void FileManager::createInfoFolder() {
    makePrivateLibrary();
    const QString info = infoPath();
    if (!QFileInfo(info).isDir())
        QDir().mkpath(info);
    QFile::setPermissions(info, kPrivateDir);
}
