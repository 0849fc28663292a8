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

// The body of a POST, which can be read once only. Where the connection closes
// before the answer, Qt sends the request again on a new connection (more than
// once) and reports nothing until the last try has closed too: a comment could
// be posted twice, and the user waits out every try. A body that cannot be read
// again makes Qt end the request as soon as its connection closes.
class BodyReadOnce : public QIODevice {
public:
    explicit BodyReadOnce(QByteArray body) : m_body(std::move(body)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_body.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 n = qMin(maxSize, m_body.size() - m_read);
        memcpy(data, m_body.constData() + m_read, size_t(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_body;
    qint64 m_read = 0;
};

QNetworkReply* postOnce(QNetworkRequest request, const QByteArray& body) {
    request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    auto* device = new BodyReadOnce(body);
    QNetworkReply* reply = HTTPRequestClient::network().post(request, device);
    device->setParent(reply);
    return reply;
}

// A multipart/form-data body: the fields, then the file parts.
QByteArray multipartBody(const QByteArray& boundary, const QList<QPair<QString, QString>>& fields,
                         const QList<MultipartFormData::Part>& files) {
    QByteArray out;
    const auto part = [&](const QByteArray& headers, const QByteArray& body) {
        out += "--" + boundary + "\r\n" + headers + "\r\n" + body + "\r\n";
    };
    for (const auto& [key, value] : fields)
        part("Content-Disposition: form-data; name=\"" + quotedParameter(key) + "\"\r\n", value.toUtf8());
    for (const auto& f : files)
        part("Content-Disposition: form-data; name=\"" + quotedParameter(f.name) + "\"; filename=\"" +
                 quotedParameter(f.fileName) + "\"\r\nContent-Type: " +
                 (f.mimeType.isEmpty() ? QByteArrayLiteral("application/octet-stream")
                                       : quotedParameter(f.mimeType)) +
                 "\r\n",
             f.data);
    out += "--" + boundary + "--\r\n";
    return out;
}

// An address may come from a reply (a page, a banner's link).
QString forLog(const QUrl& url) {
    return logQuote(url.adjusted(QUrl::RemoveQuery | QUrl::RemoveUserInfo).toString(), 400);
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
    } else if (!m_multipart) {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = postOnce(request, HTTPRequestClient::percentEncoded(m_fields));
    } else {
        MultipartFormData form;
        if (m_bodyBlock) m_bodyBlock(form);
        const QByteArray boundary = "lumora-" +
                                    QByteArray::number(QRandomGenerator::global()->generate64(), 16) +
                                    QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=" + boundary);
        reply = postOnce(request, multipartBody(boundary, m_fields, form.parts()));
    }
    m_reply = reply;
    QObject::connect(reply, &QNetworkReply::finished, reply, [self] { self->finished(); });
    QObject::connect(reply, &QNetworkReply::redirected, reply, [this, reply](const QUrl& target) {
        if (m_identity && !HTTPRequestClient::isServiceUrl(target)) {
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
        return fail(
            HTTPError{HTTPError::Redirect, m_status, QStringLiteral("redirect to another host refused"), {}});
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
