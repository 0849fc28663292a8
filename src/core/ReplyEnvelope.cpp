#include "ReplyEnvelope.h"

#include "Coerce.h"

#include <QJsonDocument>
#include <QJsonObject>

ReplyEnvelope ReplyEnvelope::parse(const QByteArray& body) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QString::fromUtf8(body).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) return fromDocument(body, QJsonDocument());
    return fromDocument(body, doc);
}

ReplyEnvelope ReplyEnvelope::fromDocument(const QByteArray& body, const QJsonDocument& document) {
    ReplyEnvelope e;
    e.m_body = body;
    if (!document.isObject()) return e;
    e.m_json = true;
    e.m_root = document.object().toVariantMap();
    e.m_code = coerce::toInt(e.m_root.value(QStringLiteral("code")));
    return e;
}

QString ReplyEnvelope::msg() const {
    return coerce::toString(m_root.value(QStringLiteral("msg")));
}
