#include "HTTPRequestClient.h"

#include "Coerce.h"
#include "Digest.h"
#include "LMRConstant.h"
#include "ReplyEnvelope.h"
#include "platform/base/Configuration.h"
#include "platform/base/LogQuote.h"
#include "platform/base/MainThread.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>

Q_LOGGING_CATEGORY(lcHttp, "lumora.http")

namespace {

QString valueText(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    case QMetaType::QUrl:
        return v.toUrl().toString();
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        return {};
    default: {
        const QString number = coerce::toString(v);
        return number.isNull() ? v.toString() : number;
    }
    }
}

void flatten(const QString& key, const QVariant& value, QList<QPair<QString, QString>>& out) {
    const QMetaType type = value.metaType();
    if (type == QMetaType::fromType<QJsonValue>() || type == QMetaType::fromType<QJsonArray>() ||
        type == QMetaType::fromType<QJsonObject>())
        return flatten(key, value.toJsonValue().toVariant(), out);
    const QVariant& v = value;
    switch (v.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        const QVariantMap m = v.toMap(); // sorted by key
        for (auto it = m.begin(); it != m.end(); ++it)
            flatten(key.isEmpty() ? it.key() : key + u'[' + it.key() + u']', it.value(), out);
        return;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        for (const QVariant& e : v.toList())
            flatten(key + QStringLiteral("[]"), e, out);
        return;
    }
    default:
        out.append({key, valueText(v)});
    }
}

// A text inside a quoted header parameter: no line breaks, no closing quote.
QByteArray quotedParameter(const QString& s) {
    QByteArray b = s.toUtf8();
    b.replace('\r', ' ').replace('\n', ' ').replace('"', "%22");
    return b;
}

// The body of a POST: pieces kept once, the caller's bytes among them as the
// caller gave them (a picture is shared, never copied). Qt reads a body again
// only after reset(), and it asks for that in two cases: a 307 or 308 (Qt
// posts the same body to the new address), and a connection that closed
// before the whole header block of an answer came (Qt would send the request
// again on a new connection, from a connection it had just opened too, and
// even when part of an answer had come). The operation decides each time
// (mayReadBodyAgain); a refusal ends the reply with ContentReSendError.
class RequestBody : public QIODevice {
public:
    RequestBody(QList<QByteArray> pieces, std::function<bool()> mayReadAgain)
        : m_pieces(std::move(pieces)), m_mayReadAgain(std::move(mayReadAgain)) {
        for (const QByteArray& piece : m_pieces)
            m_length += piece.size();
        // Unbuffered: no read-ahead of QIODevice's own to forget on a reset.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 length() const { return m_length; }
    bool isSequential() const override { return true; }
    bool reset() override {
        if (!m_mayReadAgain()) return false;
        m_piece = 0;
        m_offset = 0;
        m_read = 0;
        return true;
    }
    qint64 bytesAvailable() const override { return m_length - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        qint64 n = 0;
        while (n < maxSize && m_piece < m_pieces.size()) {
            const QByteArray& piece = m_pieces.at(m_piece);
            const qint64 take = qMin(maxSize - n, piece.size() - m_offset);
            memcpy(data + n, piece.constData() + m_offset, size_t(take));
            n += take;
            m_offset += take;
            if (m_offset == piece.size()) {
                ++m_piece;
                m_offset = 0;
            }
        }
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    const QList<QByteArray> m_pieces;
    const std::function<bool()> m_mayReadAgain;
    qint64 m_length = 0;
    qsizetype m_piece = 0;
    qint64 m_offset = 0;
    qint64 m_read = 0;
};

// A multipart/form-data body: the fields, then the file parts, each file's
// bytes a piece of its own.
QList<QByteArray> multipartBody(const QByteArray& boundary, const QList<QPair<QString, QString>>& fields,
                                const QList<MultipartFormData::Part>& files) {
    QList<QByteArray> pieces;
    pieces.reserve(2 * files.size() + 1);
    QByteArray text;
    for (const auto& [key, value] : fields) {
        text += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quotedParameter(key) +
                "\"\r\n\r\n";
        text += value.toUtf8();
        text += "\r\n";
    }
    for (const auto& f : files) {
        text += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + quotedParameter(f.name) +
                "\"; filename=\"" + quotedParameter(f.fileName) + "\"\r\nContent-Type: " +
                (f.mimeType.isEmpty() ? QByteArrayLiteral("application/octet-stream")
                                      : quotedParameter(f.mimeType)) +
                "\r\n\r\n";
        pieces.append(std::exchange(text, {}));
        pieces.append(f.data);
        text = "\r\n";
    }
    text += "--" + boundary + "--\r\n";
    pieces.append(text);
    return pieces;
}

// An address may come from a reply (a page, a banner's link).
QString forLog(const QUrl& url) {
    return logQuote(url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString(), 400);
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    const int defaultPort = a.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port(defaultPort) == b.port(defaultPort);
}

// Empty or white space only, as QByteArray::trimmed() would leave it empty.
bool isBlank(const QByteArray& bytes) {
    for (const char c : bytes)
        if (!(c == ' ' || (c >= '\t' && c <= '\r'))) return false;
    return true;
}

// The media type of a Content-Type field (before any parameter), in any case.
bool isJsonType(QByteArrayView contentType) {
    const qsizetype semicolon = contentType.indexOf(';');
    const QByteArrayView mime = (semicolon < 0 ? contentType : contentType.first(semicolon)).trimmed();
    for (const QByteArrayView accepted :
         {QByteArrayView("application/json"), QByteArrayView("text/json"), QByteArrayView("text/javascript")})
        if (mime.size() == accepted.size() && qstrnicmp(mime.data(), accepted.data(), mime.size()) == 0)
            return true;
    return false;
}

} // namespace

// ------------------------------------------------------------ MultipartFormData

void MultipartFormData::appendPartWithFileData(const QByteArray& data, const QString& name,
                                               const QString& fileName, const QString& mimeType) {
    m_parts.append(Part{data, name, fileName, mimeType});
}

// ------------------------------------------------------------ HTTPRequestOperation

HTTPRequestOperation::HTTPRequestOperation() = default;

void HTTPRequestOperation::start() {
    if (m_started) return;
    m_started = true;
    send();
}

void HTTPRequestOperation::send() {
    auto self = shared_from_this();
    const QString scheme = m_url.scheme().toLower();
    if (!m_url.isValid() || m_url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        platform::postToMain([self] {
            self->m_finished = true;
            self->fail(HTTPError{HTTPError::Transport, 0, QStringLiteral("bad URL"), {}});
        });
        return;
    }

    QNetworkRequest request(m_url);
    for (const auto& [name, value] : m_client->m_headers)
        if (m_identity || name != LMRConstant::ProductHeader) request.setRawHeader(name, value);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);

    QNetworkReply* reply = nullptr;
    if (m_method == "GET") {
        reply = HTTPRequestClient::network().get(request);
    } else {
        QList<QByteArray> pieces;
        if (!m_multipart) {
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/x-www-form-urlencoded"));
            pieces = {HTTPRequestClient::percentEncoded(m_fields)};
        } else {
            MultipartFormData form;
            if (m_bodyBlock) m_bodyBlock(form);
            const QByteArray boundary = "lumora-" +
                                        QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
                                        QByteArray::number(QRandomGenerator::global()->generate64(), 16);
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              "multipart/form-data; boundary=" + boundary);
            pieces = multipartBody(boundary, m_fields, form.parts());
        }
        // Over HTTP/1.1 only: what Qt does with a write when an HTTP/2
        // connection closes under it is untried here.
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        std::weak_ptr<HTTPRequestOperation> weak = self;
        auto* body = new RequestBody(std::move(pieces), [weak] {
            const auto op = weak.lock();
            return op && op->mayReadBodyAgain();
        });
        // Qt keeps no copy of a body it is told not to buffer; it needs the
        // length beforehand then.
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setHeader(QNetworkRequest::ContentLengthHeader, body->length());
        reply = HTTPRequestClient::network().post(request, body);
        body->setParent(reply);
        m_bodyKept = true;
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply] {
            m_answerStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        });
    }
    m_reply = reply;
    QObject::connect(reply, &QNetworkReply::finished, reply, [self] { self->finished(); });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl& target) {
        // A 307 or 308 posts the body again: only to the address's own
        // origin, where the access key and the write token went already.
        // Other redirects of a POST go on as a GET without it.
        const bool withBody = m_bodyKept && (m_answerStatus == 307 || m_answerStatus == 308);
        m_bodyKept = withBody;
        m_answerStatus = 0;
        if (withBody ? !sameOrigin(m_url, target) : m_identity && !HTTPRequestClient::isServiceUrl(target)) {
            m_redirectRefused = true;
            reply->abort();
            return;
        }
        emit reply->redirectAllowed();
    });
    const double seconds = m_client->m_timeoutSeconds;
    if (seconds > 0) {
        // Cancelled when the reply finishes; a reply gone without finishing
        // leaves m_reply null, so the task needs no watch on it.
        std::weak_ptr<HTTPRequestOperation> weak = self;
        m_timeoutTask = platform::Scheduler::instance().postAfter(qint64(seconds * 1000), [weak] {
            auto op = weak.lock();
            if (!op || op->m_finished || !op->m_reply) return;
            op->m_timedOut = true;
            op->m_reply->abort();
        });
    }
}

// Asked by the body when Qt would read it again. A 307 or 308 is followed
// once; its target is checked when Qt names it (redirected). Otherwise Qt asks
// because the connection closed before the whole header block of an answer:
// nothing had come, or a status line, or some header lines (Qt tells the app
// none of it before the header block is whole, so these look the same here).
// Once any byte of an answer has come the server has taken the write, and a
// server that closes without a byte may have taken it too (it crashed after
// its commit, a proxy cut the answer off), so a write is never sent again:
// its failure is told at once. The cost is a write that went out on a
// kept-alive connection the server closed as idle just then: it was not
// taken, yet the user is told it failed and sends it again by hand. A write
// token request is sent again (up to Qt's own few attempts): another token
// changes nothing on the server.
bool HTTPRequestOperation::mayReadBodyAgain() {
    if (m_finished) return false;
    if (m_answerStatus == 307 || m_answerStatus == 308) {
        if (m_followedWithBody) return false;
        m_followedWithBody = true;
        return true;
    }
    if (!m_tokenRequest || m_answerStatus != 0 || m_sentAgain >= 3) return false;
    ++m_sentAgain;
    qCInfo(lcHttp).noquote() << m_method << forLog(m_url)
                             << "sent again on a new connection: the old one closed before a whole answer";
    return true;
}

void HTTPRequestOperation::finished() {
    if (m_finished || !m_reply) return;
    m_finished = true;
    platform::Scheduler::instance().cancel(m_timeoutTask);
    QNetworkReply* reply = m_reply;
    m_status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen()) m_body = reply->readAll();
    const auto networkError = reply->error();
    const QByteArray contentType = reply->rawHeader(QByteArrayLiteral("Content-Type"));
    reply->deleteLater();

    if (m_timedOut) return fail(HTTPError{HTTPError::Timeout, 0, QStringLiteral("timed out"), {}});
    if (m_redirectRefused)
        return fail(HTTPError{HTTPError::Redirect, m_status, QStringLiteral("redirect refused"), {}});
    // Qt wanted to read the body again and was refused (mayReadBodyAgain).
    if (networkError == QNetworkReply::ContentReSendError) {
        if (m_status == 307 || m_status == 308)
            return fail(HTTPError{HTTPError::Redirect, m_status, QStringLiteral("redirected again"), {}});
        return fail(HTTPError{
            HTTPError::Transport,
            m_status,
            QStringLiteral("connection closed before a whole answer, not sent again: the server may have it"),
            {}});
    }
    const bool ok2xx = m_status >= 200 && m_status < 300;
    if (m_status == 0 || (ok2xx && networkError != QNetworkReply::NoError))
        return fail(HTTPError{
            HTTPError::Transport, m_status, QStringLiteral("transport error %1").arg(int(networkError)), {}});
    if (!ok2xx)
        return fail(HTTPError{HTTPError::Status, m_status, QStringLiteral("status %1").arg(m_status), {}});
    if (m_client->m_mode == HTTPRequestClient::ResponseMode::Raw)
        return deliver(ReplyEnvelope::parse(m_body));
    if (isBlank(m_body)) return deliver(ReplyEnvelope::fromDocument(m_body, QJsonDocument()));
    std::optional<ReplyEnvelope> envelope;
    if (isJsonType(contentType)) envelope = ReplyEnvelope::read(m_body);
    if (!envelope)
        return fail(HTTPError{HTTPError::Content, m_status, QStringLiteral("reply is not JSON"), {}});
    deliver(*envelope);
}

bool HTTPRequestOperation::settle() {
    m_success = nullptr;
    m_failure = nullptr;
    m_bodyBlock = nullptr;
    m_client.reset();
    return m_guard.alive();
}

void HTTPRequestOperation::fail(const HTTPError& error) {
    m_error = error;
    qCInfo(lcHttp).noquote() << m_method << forLog(m_url) << "failed:" << error.description;
    auto self = shared_from_this();
    const Failure failure = std::move(m_failure);
    if (settle() && failure) failure(self, error);
}

void HTTPRequestOperation::deliver(const ReplyEnvelope& reply) {
    auto self = shared_from_this();
    const Success success = std::move(m_success);
    if (settle() && success) success(reply);
}

// ------------------------------------------------------------ HTTPRequestClient

qsizetype HTTPRequestClient::indexOfHeader(const QByteArray& name) const {
    for (qsizetype i = 0; i < m_headers.size(); ++i)
        if (m_headers[i].first.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void HTTPRequestClient::setHeader(const QByteArray& name, const QString& value) {
    const qsizetype i = indexOfHeader(name);
    if (i < 0)
        m_headers.append({name, value.toUtf8()});
    else
        m_headers[i].second = value.toUtf8();
}

QString HTTPRequestClient::header(const QByteArray& name) const {
    const qsizetype i = indexOfHeader(name);
    return i < 0 ? QString() : QString::fromUtf8(m_headers[i].second);
}

void HTTPRequestClient::setContext(QObject* context) {
    m_guard = platform::LifetimeGuard(context);
}

QList<QPair<QString, QString>> HTTPRequestClient::encodeParameters(const QVariantMap& parameters) {
    QList<QPair<QString, QString>> out;
    out.reserve(parameters.size());
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        flatten(it.key(), it.value(), out);
    return out;
}

QByteArray HTTPRequestClient::percentEncoded(const QList<QPair<QString, QString>>& fields) {
    QByteArray out;
    for (const auto& [key, value] : fields) {
        if (!out.isEmpty()) out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

bool HTTPRequestClient::isServiceUrl(const QUrl& url) {
    return platform::Configuration::instance().isServiceUrl(url);
}

HTTPOperationPtr HTTPRequestClient::make(const QByteArray& method, const QString& url,
                                         const QVariantMap& parameters, bool multipart, BodyBlock block,
                                         Success success, Failure failure) {
    auto op = std::make_shared<HTTPRequestOperation>();
    op->m_client = shared_from_this();
    op->m_method = method;
    // Only the API and web hosts get the access and device keys.
    static const QString ak = QLatin1String(LMRConstant::ParamAk), dk = QLatin1String(LMRConstant::ParamDk);
    const auto withoutIdentity = [&parameters] {
        QVariantMap params = parameters;
        params.remove(ak);
        params.remove(dk);
        return params;
    };
    const bool carriesIdentity = parameters.contains(ak) || parameters.contains(dk);
    if (method == "GET") {
        const auto withQuery = [&url](const QList<QPair<QString, QString>>& fields) {
            QString full = url;
            if (!fields.isEmpty()) {
                if (!full.contains(u'?'))
                    full += u'?';
                else if (!full.endsWith(u'?') && !full.endsWith(u'&'))
                    full += u'&';
                full += QString::fromLatin1(percentEncoded(fields));
            }
            return QUrl(full, QUrl::TolerantMode);
        };
        // What follows the address only ever lands in its query or fragment,
        // so the full URL has the address's scheme, host and port: parsed once
        // for a service host, twice for another one sent the keys.
        op->m_url = withQuery(encodeParameters(parameters));
        op->m_identity = isServiceUrl(op->m_url);
        if (!op->m_identity && carriesIdentity) op->m_url = withQuery(encodeParameters(withoutIdentity()));
    } else {
        op->m_url = QUrl(url, QUrl::TolerantMode);
        op->m_identity = isServiceUrl(op->m_url);
        op->m_fields = encodeParameters(op->m_identity || !carriesIdentity ? parameters : withoutIdentity());
    }
    op->m_multipart = multipart;
    op->m_bodyBlock = std::move(block);
    op->m_success = std::move(success);
    op->m_failure = std::move(failure);
    op->m_guard = m_guard;
    return op;
}

HTTPOperationPtr HTTPRequestClient::GET(const QString& url, const QVariantMap& parameters, Success success,
                                        Failure failure) {
    auto op = make("GET", url, parameters, false, {}, std::move(success), std::move(failure));
    op->start();
    return op;
}

HTTPOperationPtr HTTPRequestClient::POST(const QString& url, const QVariantMap& parameters, Success success,
                                         Failure failure) {
    auto op = make("POST", url, parameters, false, {}, std::move(success), std::move(failure));
    op->start();
    return op;
}

HTTPOperationPtr HTTPRequestClient::POST(const QString& url, const QVariantMap& parameters, BodyBlock block,
                                         Success success, Failure failure) {
    auto op = make("POST", url, parameters, true, std::move(block), std::move(success), std::move(failure));
    op->start();
    return op;
}

HTTPOperationPtr HTTPRequestClient::tPOST(const QString& url, const QVariantMap& parameters, Success success,
                                          Failure failure) {
    return protectedWrite(url, parameters, false, {}, std::move(success), std::move(failure));
}

HTTPOperationPtr HTTPRequestClient::tPOST(const QString& url, const QVariantMap& parameters, BodyBlock block,
                                          Success success, Failure failure) {
    return protectedWrite(url, parameters, true, std::move(block), std::move(success), std::move(failure));
}

HTTPOperationPtr HTTPRequestClient::protectedWrite(const QString& url, const QVariantMap& parameters,
                                                   bool multipart, BodyBlock block, Success success,
                                                   Failure failure) {
    auto self = shared_from_this();
    auto tokenFailed = [failure, guard = m_guard](const HTTPOperationPtr& op, const HTTPError& error) {
        if (failure && guard.alive()) failure(op, error);
    };
    // The token request's own callbacks are internal: the write goes out even
    // when the caller's screen has gone meanwhile; only the caller's callbacks
    // are held back then.
    auto op = make("POST", LMRConstant::URLUserAtk(), {}, false, {}, {}, tokenFailed);
    op->m_guard = {};
    op->m_tokenRequest = true;
    std::weak_ptr<HTTPRequestOperation> weakOp = op; // alive while its callback runs
    op->m_success = [self, url, parameters, multipart, block, success, failure, tokenFailed,
                     weakOp](const ReplyEnvelope& reply) {
        const HTTPOperationPtr op = weakOp.lock();
        if (!op) return;
        const QString token = coerce::toString(reply.value(QStringLiteral("atk")));
        if (!reply.isSuccess() || token.isEmpty()) {
            HTTPError refused{HTTPError::Refused, op->statusCode(), QStringLiteral("write token refused"),
                              reply.root()};
            op->m_error = refused;
            qCInfo(lcHttp).noquote() << "write to" << forLog(QUrl(url)) << "not sent: token refused";
            tokenFailed(op, refused);
            return;
        }
        QVariantMap withToken = parameters;
        withToken.insert(QLatin1String(LMRConstant::ParamT), core::md5Hex(token + LMRConstant::writeKey()));
        self->make("POST", url, withToken, multipart, block, success, failure)->start();
    };
    op->start();
    return op;
}

QNetworkAccessManager& HTTPRequestClient::network() {
    static QPointer<QNetworkAccessManager> nam;
    if (nam) return *nam;
    QCoreApplication* app = QCoreApplication::instance();
    nam = new QNetworkAccessManager(app);
    if (!app) return *nam;
    // A reply still open at quit holds its operation (and through it the
    // client and the callbacks' captures) in its connections, and its
    // transport thread keeps the reply alive past the manager's own
    // destruction. Requests still running are dropped before the event loop
    // is gone: no callback runs, each reply lets go of its operation, and the
    // manager goes with them.
    QObject::connect(app, &QCoreApplication::aboutToQuit, nam.data(), [] {
        if (!nam) return;
        const QList<QNetworkReply*> replies = nam->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
        for (QNetworkReply* reply : replies) {
            reply->disconnect();
            reply->abort();
            delete reply;
        }
        delete nam.data();
    });
    return *nam;
}
