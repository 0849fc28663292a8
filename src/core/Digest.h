#pragma once

#include <QCryptographicHash>
#include <QString>

namespace core {

// The MD5 of the text's UTF-8 bytes as upper-case hex: what the service's
// signatures, write tokens and password digests are made of.
inline QString md5Hex(const QString& text) {
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

} // namespace core
