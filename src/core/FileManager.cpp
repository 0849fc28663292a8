/*
 * Maps relative names to paths under the Info folder of the library path, and creates, tests and
 * removes folders and property-list files there. resolve is the one gate for relative names.
 * Creators call createInfoFolder first, so the library and Info folders exist with owner-only
 * permissions. removeFile takes a full path instead and accepts only files under the data home.
 */
#include "FileManager.h"

#include "LMRConstant.h"
#include "platform/base/Configuration.h"
#include "platform/base/DataFolder.h"
#include "platform/base/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>

namespace {
// Folders made here are owner-only with read, write and search; new property lists are owner-only
// with read and write.
const auto kPrivateDir = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
const auto kPrivateFile = QFile::ReadOwner | QFile::WriteOwner;

void makePrivateLibrary() {
    platform::DataFolder::makeFolder(platform::Configuration::instance().libraryPath(), kPrivateDir);
}
} // namespace

QString FileManager::infoPath() {
    return QDir(platform::Configuration::instance().libraryPath()).filePath("Info");
}

bool FileManager::isPlainComponent(const QString& name) {
    // An empty name, "." and ".." are refused because they name the folder itself or its parent,
    // not a child.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name)
        if (c == u'/' || c == u'\\' || c == QChar(0)) return false;
    return true;
}

QString FileManager::resolve(const QString& relative) {
    // Every part is checked, so "a/b" gives Info/a/b, while "a//b", "../x", a trailing slash or an
    // empty text are refused as a whole.
    const QStringList parts = relative.split(u'/');
    for (const QString& p : parts)
        if (!isPlainComponent(p)) return {};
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
    if (full.isEmpty()) return {};
    createInfoFolder();
    platform::DataFolder::makeFolder(full); // a failure shows later, when the caller writes
    return full;
}

bool FileManager::removeFolder(const QString& name) {
    const QString full = resolve(name);
    if (full.isEmpty()) return false;
    const QFileInfo fi(full);
    // A regular file under the name is refused and left in place; a symbolic link, or a name that
    // does not exist, goes on to remove.
    if (fi.exists() && !fi.isSymLink() && !fi.isDir()) return false;
    return platform::DataFolder::remove(full);
}

bool FileManager::removeFile(const QString& path) {
    // The trailing slash keeps the home folder itself, and a sibling whose name only begins with
    // the home's name, from passing the prefix test.
    const QString home = QDir(platform::Configuration::instance().dataHome()).absolutePath() + u'/';
    // cleanPath folds ".." parts, so a path is judged by where it leads and not by how it begins.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!clean.startsWith(home)) return false;
    const QFileInfo fi(clean);
    if (fi.isDir() && !fi.isSymLink()) return false;
    return platform::DataFolder::remove(clean);
}

QString FileManager::plistPath(const QString& name) {
    const QString full = resolve(name);
    if (full.isEmpty()) return {};
    // The result of the write is not checked here; the path is returned whether or not the file
    // was made.
    if (!QFileInfo::exists(full)) createPlist(name);
    return full;
}

platform::DataFolder::WriteResult FileManager::createPlist(const QString& name) {
    const QString full = resolve(name);
    if (full.isEmpty()) return platform::DataFolder::WriteResult::Refused;
    createInfoFolder();
    QVariantMap fresh;
    fresh.insert("lumora", "lmr");
    return platform::plist::write(full, fresh, platform::plist::Format::Xml, kPrivateFile);
}

QString FileManager::folderPathInLMRDownload(const QString& fileName) {
    // The name is joined into a longer path, so it must be one component on its own; resolve would
    // accept "a/b" as two.
    if (!isPlainComponent(fileName)) return {};
    return folderPath(QString(LMRConstant::FolderDownload) + u'/' + fileName);
}

QString FileManager::folderPathInLMRDownloadThumb(const QString& fileName) {
    if (!isPlainComponent(fileName)) return {};
    return folderPath(QString(LMRConstant::FolderDownload) + u'/' + fileName + u'/' +
                      LMRConstant::FolderThumbnail);
}

QString FileManager::folderPathInLMRDownloadCover(const QString& fileName) {
    if (!isPlainComponent(fileName)) return {};
    return folderPath(QString(LMRConstant::FolderDownload) + u'/' + fileName + u'/' +
                      LMRConstant::FolderCover);
}

void FileManager::createInfoFolder() {
    makePrivateLibrary();
    platform::DataFolder::makeFolder(infoPath(), kPrivateDir);
}
