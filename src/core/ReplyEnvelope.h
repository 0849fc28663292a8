#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

class QJsonDocument;

// The service's reply envelope, read the one way every completion reads it:
// the body as UTF-8 text, the text as a JSON object (U+0000 removed from its
// texts), `code` 1 (a number or a numeric text) as success. A body that is
// not a JSON object reads as nothing, so its code is 0 and the reply takes the
// failure path.
//
// The request client parses each reply once and hands this to the success
// callback; body() keeps the bytes for the replies that are not envelopes.
class ReplyEnvelope {
public:
    static ReplyEnvelope parse(const QByteArray& body);
    // For a body the caller has already read as `document`.
    static ReplyEnvelope fromDocument(const QByteArray& body, const QJsonDocument& document);
    // The body read as JSON text as it stands; nothing when it is not JSON.
    static std::optional<ReplyEnvelope> read(const QByteArray& body);

    bool isJson() const { return m_json; }
    bool isSuccess() const { return m_code == 1; }
    qint64 code() const { return m_code; }
    QString msg() const;
    QVariant data() const { return m_root.value(QStringLiteral("data")); }
    QVariant info() const { return m_root.value(QStringLiteral("info")); }
    // A named root key (`atk`, `ak`, `resultCount`...).
    QVariant value(const QString& key) const { return m_root.value(key); }
    const QVariantMap& root() const { return m_root; }
    const QByteArray& body() const { return m_body; }

private:
    // `text` is the body, or what of it reads as UTF-8.
    static std::optional<ReplyEnvelope> read(const QByteArray& body, const QByteArray& text);
    static ReplyEnvelope fromObject(const QByteArray& body, QVariantMap root);

    QByteArray m_body;
    QVariantMap m_root;
    qint64 m_code = 0;
    bool m_json = false;
};
