/*
 * Keeps every folder made, file written and path removed inside the configured data folder. locate
 * resolves a path against both the configured and the canonical form of that folder and splits
 * what lies below into components. makeFolders then walks them one level at a time through
 * makeReal, so each level is a real folder and not a link. makeFolder builds all components,
 * prepareFile all but the last, writeFile adds an atomic write, and remove walks the components
 * without creating anything and stops at the first link.
 */
#include "DataFolder.h"

#include "Configuration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcDataFolder, "lumora.datafolder")

namespace platform {

namespace {

// The data folder's canonical path and the components of `path` below it;
// false when `path` is not below the data folder.
bool locate(const QString& path, bool create, QString* home, QStringList* parts) {
    const QString configured = Configuration::instance().dataHome();
    if (configured.isEmpty() || path.isEmpty()) return false;
    // Creating first lets canonicalFilePath resolve, since it is empty for a folder that does not
    // exist.
    if (create && !QFileInfo::exists(configured)) QDir().mkpath(configured);
    const QString configuredAbsolute = QDir::cleanPath(QFileInfo(configured).absoluteFilePath());
    *home = QFileInfo(configured).canonicalFilePath();
    if (home->isEmpty()) {
        if (create) return false;
        *home = configuredAbsolute; // no data folder yet: nothing in it to remove
    }
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString relative;
    // Both forms are tried because a path may name the folder either way; with dataHome "/d" a
    // link to "/real", both "/d/a/b" and "/real/a/b" give "a/b". The folder itself gives no
    // relative part and is refused.
    for (const QString& base : {configuredAbsolute, *home}) {
        if (absolute.startsWith(base + u'/')) {
            relative = absolute.mid(base.size() + 1);
            break;
        }
    }
    if (relative.isEmpty()) {
        qCWarning(lcDataFolder) << "refused a path outside the data folder";
        return false;
    }
    *parts = relative.split(u'/');
    // Any empty, "." or ".." component refuses the whole path.
    for (const QString& p : *parts)
        if (p.isEmpty() || p == QLatin1String(".") || p == QLatin1String("..")) return false;
    return true;
}

// Makes `path` a real folder: a link there is removed first.
bool makeReal(const QString& path) {
    const QFileInfo fi(path);
    // Checked before isDir, which follows links: a link to a folder would otherwise pass as a real
    // one.
    if (fi.isSymLink()) {
        qCWarning(lcDataFolder) << "replaced a link inside the data folder by a folder:" << fi.fileName();
        if (!QFile::remove(path)) return false;
    } else if (fi.isDir()) {
        return true;
    } else if (fi.exists()) {
        return false; // a file where a folder belongs
    }
    // The isDir check accepts a folder that appeared after the check above.
    return QDir().mkdir(path) || QFileInfo(path).isDir();
}

// Makes the folders `parts[0..count)` below `home`; the path of the last.
bool makeFolders(const QString& home, const QStringList& parts, qsizetype count, QString* out) {
    QString current = home;
    for (qsizetype i = 0; i < count; ++i) {
        current += u'/' + parts.at(i);
        if (!makeReal(current)) return false;
    }
    *out = current;
    return true;
}

// Removes a folder's entries and then the folder; links are removed as
// entries, never followed.
bool removeTree(const QString& folder) {
    bool ok = true;
    // Hidden and System entries are listed too; any entry left behind makes the final rmdir fail.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& e : entries) {
        // isSymLink comes first so a link to a folder is deleted as an entry and never descended.
        if (e.isSymLink() || !e.isDir())
            ok = QFile::remove(e.filePath()) && ok;
        else
            ok = removeTree(e.filePath()) && ok;
    }
    return QDir().rmdir(folder) && ok;
}

} // namespace

bool DataFolder::makeFolder(const QString& path, QFileDevice::Permissions permissions) {
    QString home, folder;
    QStringList parts;
    if (!locate(path, true, &home, &parts) || !makeFolders(home, parts, parts.size(), &folder)) return false;
    // A failure to set permissions does not change the result.
    if (permissions) QFile::setPermissions(folder, permissions);
    return true;
}

bool DataFolder::prepareFile(const QString& path) {
    QString home, parent;
    QStringList parts;
    // All but the last component become folders: for "a/b.txt" only "a" is made; a single
    // component leaves the parent as the data folder.
    if (!locate(path, true, &home, &parts) || !makeFolders(home, parts, parts.size() - 1, &parent))
        return false;
    const QString file = parent + u'/' + parts.last();
    const QFileInfo fi(file);
    if (fi.isSymLink()) {
        qCWarning(lcDataFolder) << "replaced a link inside the data folder by a file:" << fi.fileName();
        // Only the link goes; the caller creates the file.
        return QFile::remove(file);
    }
    return !fi.isDir();
}

bool DataFolder::writeFile(const QString& path, const QByteArray& bytes,
                           QFileDevice::Permissions permissions) {
    if (!prepareFile(path)) return false;
    // QSaveFile writes a temporary file and renames it over `path` on commit.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (permissions) out.setPermissions(permissions);
    // A short write cancels, leaving any existing file unchanged.
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) return false;
    // Applied again to the file now at `path`.
    if (permissions) QFile::setPermissions(path, permissions);
    return true;
}

bool DataFolder::remove(const QString& path) {
    QString home;
    QStringList parts;
    // Without creating, a missing data folder leaves its configured path as home, and the walk
    // finds nothing there.
    if (!locate(path, false, &home, &parts)) return false;
    QString current = home;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        current += u'/' + parts.at(i);
        const QFileInfo fi(current);
        // Tested before exists, which follows links, so a dangling link is still removed.
        if (fi.isSymLink()) {
            if (i + 1 < parts.size()) return true; // what lies beyond the link is not ours
            return QFile::remove(current);
        }
        // A missing component means nothing is there, which counts as done.
        if (!fi.exists()) return true;
        // A file in the middle of the path has nothing below it.
        if (i + 1 < parts.size() && !fi.isDir()) return true;
    }
    // The walk reached the last component, a real file or folder.
    return QFileInfo(current).isDir() ? removeTree(current) : QFile::remove(current);
}

} // namespace platform
