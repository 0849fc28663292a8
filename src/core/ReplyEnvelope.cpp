#include "ReplyEnvelope.h"

#include "Coerce.h"
#include "HTTPRequestClient.h"

#include <QJsonDocument>
#include <QJsonObject>

ReplyEnvelope ReplyEnvelope::parse(const QByteArray& body) {
    ReplyEnvelope e;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QString::fromUtf8(body).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return e;
    e.m_json = true;
    e.m_root = doc.object().toVariantMap();
    e.m_code = coerce::toInt(e.m_root.value(QStringLiteral("code")));
    return e;
}

ReplyEnvelope ReplyEnvelope::of(const HTTPRequestOperation& operation) {
    return parse(operation.responseData());
}

QString ReplyEnvelope::msg() const {
    return coerce::toString(m_root.value(QStringLiteral("msg")));
}
