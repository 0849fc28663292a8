#include "ReplyEnvelope.h"

#include "Coerce.h"
#include "RecordFields.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <string_view>

namespace {
// U+0000 in a text or key of the reply. The stores cannot keep it (the
// property-list writer leaves it out), so it is removed once, here, and what
// a screen shows is what is stored.
QVariant withoutNul(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString: {
        QString s = v.toString();
        return s.contains(QChar(0)) ? QVariant(s.remove(QChar(0))) : v;
    }
    case QMetaType::QVariantList: {
        QVariantList list = v.toList();
        for (QVariant& item : list)
            item = withoutNul(item);
        return list;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap in = v.toMap();
        QVariantMap out;
        for (auto it = in.begin(); it != in.end(); ++it)
            out.insert(QString(it.key()).remove(QChar(0)), withoutNul(it.value()));
        return out;
    }
    default:
        return v;
    }
}
} // namespace

ReplyEnvelope ReplyEnvelope::parse(const QByteArray& body) {
    if (auto envelope = read(body)) return std::move(*envelope);
    // Text that is not UTF-8 reads as its replacement characters make it.
    const QByteArray lenient = QString::fromUtf8(body).toUtf8();
    if (lenient != body)
        if (auto envelope = read(body, lenient)) return std::move(*envelope);
    return fromDocument(body, QJsonDocument());
}

std::optional<ReplyEnvelope> ReplyEnvelope::read(const QByteArray& body) {
    return read(body, body);
}

std::optional<ReplyEnvelope> ReplyEnvelope::read(const QByteArray& body, const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) return std::nullopt;
    return fromDocument(body, doc);
}

ReplyEnvelope ReplyEnvelope::fromDocument(const QByteArray& body, const QJsonDocument& document) {
    if (!document.isObject()) {
        ReplyEnvelope e;
        e.m_body = body;
        return e;
    }
    return fromObject(body, document.object().toVariantMap());
}

ReplyEnvelope ReplyEnvelope::fromObject(const QByteArray& body, QVariantMap root) {
    ReplyEnvelope e;
    e.m_body = body;
    e.m_json = true;
    e.m_root = std::move(root);
    // Written as the escape, or as a raw byte.
    const std::string_view text(body.constData(), size_t(body.size()));
    if (text.find('\0') != text.npos || text.find("\\u0000") != text.npos)
        e.m_root = withoutNul(e.m_root).toMap();
    e.m_code = coerce::toInt(e.m_root.value(QStringLiteral("code")));
    return e;
}

QString ReplyEnvelope::msg() const {
    // Shown in an alert or a tip as it stands.
    return records::bounded(coerce::toString(m_root.value(QStringLiteral("msg"))),
                            records::TextLength::Title);
}
