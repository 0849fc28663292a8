#pragma once

#include <QFile>
#include <QString>
#include <sys/stat.h>

namespace testsupport {

// The kind of what stands at `path`, a link not followed: 'f' a regular
// file, 'd' a folder, 'l' a link, 'p' a pipe, 'c' a character device, '?'
// anything else, 0 nothing.
inline char kindAt(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    if (S_ISLNK(st.st_mode)) return 'l';
    if (S_ISDIR(st.st_mode)) return 'd';
    if (S_ISFIFO(st.st_mode)) return 'p';
    if (S_ISCHR(st.st_mode)) return 'c';
    if (S_ISSOCK(st.st_mode)) return 's';
    return S_ISREG(st.st_mode) ? 'f' : '?';
}

} // namespace testsupport
