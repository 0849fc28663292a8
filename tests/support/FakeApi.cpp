/*
 * Runs a loopback HTTP server on its own thread for tests. Each request goes through
 * `Impl::dispatch`, which records it and looks up a handler by (method, path), falling back to
 * method "*". The handler's `FakeReply` is then turned into the response. Once the answer has been
 * written, the server's logger counts it, unless `clearLog()` bumped the generation after the
 * request arrived. The route table, log and counters sit behind one mutex, and the test thread
 * polls them through `qWaitFor`.
 */
#include "FakeApi.h"

#include "platform/base/Configuration.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>
#include <httplib.h>
#include <map>
#include <thread>

namespace testsupport {

namespace {
// Items are split on '&' with empty items skipped, and an item without '=' gets an empty value.
// '+' becomes a space before percent-decoding, so "%2B" stays a plus. Example: "a=1&b&a=x+y" gives
// (a,1), (b,""), (a,"x y").
QList<QPair<QString, QString>> parseQuery(const QString& q) {
    QList<QPair<QString, QString>> out;
    if (q.isEmpty()) return out;
    for (const QString& item : q.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = item.indexOf(u'=');
        QString k = eq < 0 ? item : item.left(eq);
        QString v = eq < 0 ? QString() : item.mid(eq + 1);
        k.replace(u'+', u' ');
        v.replace(u'+', u' ');
        out.append({QUrl::fromPercentEncoding(k.toUtf8()), QUrl::fromPercentEncoding(v.toUtf8())});
    }
    return out;
}
// The first match wins. A missing key gives a null string, which looks the same as an empty value,
// so use `has` to tell them apart.
QString firstOf(const QList<QPair<QString, QString>>& l, const QString& key) {
    for (const auto& p : l)
        if (p.first == key) return p.second;
    return {};
}
bool has(const QList<QPair<QString, QString>>& l, const QString& key) {
    for (const auto& p : l)
        if (p.first == key) return true;
    return false;
}
QStringList keysOf(const QList<QPair<QString, QString>>& l) {
    QStringList k;
    for (const auto& p : l)
        k.append(p.first);
    return k;
}
} // namespace

QString RecordedRequest::header(const QString& name) const {
    // The name is lower-cased because dispatch stores header names lower-cased, which makes the
    // lookup case-insensitive.
    return firstOf(headers, name.toLower());
}
QString RecordedRequest::queryValue(const QString& key) const {
    return firstOf(query, key);
}
QString RecordedRequest::formValue(const QString& key) const {
    return firstOf(form, key);
}
QStringList RecordedRequest::formValues(const QString& key) const {
    QStringList v;
    for (const auto& p : form)
        if (p.first == key) v.append(p.second);
    return v;
}
bool RecordedRequest::hasForm(const QString& key) const {
    return has(form, key);
}
bool RecordedRequest::hasQuery(const QString& key) const {
    return has(query, key);
}
QStringList RecordedRequest::formKeys() const {
    return keysOf(form);
}
QStringList RecordedRequest::queryKeys() const {
    return keysOf(query);
}
QString RecordedRequest::param(const QString& key) const {
    // A non-GET request falls back to the query when the form lacks the key. `hasParam` and
    // `paramKeys` look only at the form.
    return method == "GET" ? queryValue(key) : (hasForm(key) ? formValue(key) : queryValue(key));
}
bool RecordedRequest::hasParam(const QString& key) const {
    return method == "GET" ? hasQuery(key) : hasForm(key);
}
QStringList RecordedRequest::paramKeys() const {
    return method == "GET" ? queryKeys() : formKeys();
}

struct FakeApi::Impl {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::map<std::pair<QString, QString>, Handler> routes;
    QList<RecordedRequest> log;
    QStringList answeredPaths; // one entry per answer written, in order
    // Requests being answered, by their address, with the log generation they
    // arrived in: an answer to a request from before clearLog() is not counted.
    std::map<const httplib::Request*, int> pending;
    int generation = 0;
    qint64 lastArrival = 0; // ms on `clock` when the last request arrived
    QElapsedTimer clock;

    // The query is cut off before percent-decoding, so "/a%20b?x=1" gives "/a b".
    static QString pathOf(const std::string& target) {
        const QString t = QString::fromStdString(target);
        const qsizetype q = t.indexOf(u'?');
        return QUrl::fromPercentEncoding((q < 0 ? t : t.left(q)).toUtf8());
    }

    FakeReply dispatch(const httplib::Request& req) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The request is registered as pending before anything else, so `isQuiet` sees it as
            // in flight until the logger runs.
            pending[&req] = generation;
        }
        RecordedRequest r;
        r.method = QString::fromStdString(req.method);
        const QString target = QString::fromStdString(req.target);
        const qsizetype q = target.indexOf(u'?');
        r.path = pathOf(req.target);
        // The query is parsed from the raw target, while the path is decoded separately.
        if (q >= 0) r.query = parseQuery(target.mid(q + 1));
        for (const auto& [k, v] : req.headers)
            r.headers.append({QString::fromStdString(k).toLower(), QString::fromStdString(v)});
        r.body = QByteArray::fromStdString(req.body);
        const QString type = r.header("content-type");
        // The prefix test also accepts parameters such as "; charset=utf-8".
        if (type.startsWith("application/x-www-form-urlencoded"))
            r.form = parseQuery(QString::fromUtf8(r.body));
        for (const auto& [name, file] : req.files)
            r.parts.append({QString::fromStdString(file.name), QString::fromStdString(file.filename),
                            QString::fromStdString(file.content_type),
                            QByteArray::fromStdString(file.content)});
        Handler h;
        {
            std::lock_guard<std::mutex> lock(mutex);
            log.append(r);
            lastArrival = clock.elapsed();
            auto it = routes.find({r.method, r.path});
            // An exact method match is preferred over the "*" route.
            if (it == routes.end()) it = routes.find({QStringLiteral("*"), r.path});
            if (it != routes.end()) h = it->second;
        }
        // The lock is released before the handler runs, so a slow handler doesn't block other
        // requests or the test thread. A request with no route is still logged.
        if (!h) return FakeReply{404, R"({"code":0,"msg":"no route"})"};
        return h(r);
    }
};

FakeApi::FakeApi() : d(std::make_unique<Impl>()) {
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        const FakeReply reply = d->dispatch(req);
        // The delay comes after dispatch, so the request is already logged but not yet answered.
        if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        if (reply.drop) {
            res.status = 500;
            res.set_header("Connection", "close");
            return;
        }
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers)
            res.set_header(name.toStdString(), value.toStdString());
        res.set_content(reply.body.toStdString(), reply.contentType.toStdString());
    };
    d->clock.start();
    // The logger runs once the answer has been written.
    d->server.set_logger([this](const httplib::Request& req, const httplib::Response&) {
        std::lock_guard<std::mutex> lock(d->mutex);
        const auto it = d->pending.find(&req);
        // Only requests that passed through dispatch are counted. Answers to requests from an
        // earlier generation are dropped without counting.
        if (it == d->pending.end()) return;
        if (it->second == d->generation) d->answeredPaths.append(Impl::pathOf(req.target));
        d->pending.erase(it);
    });
    // Only these four methods reach dispatch.
    d->server.Get(".*", handler);
    d->server.Post(".*", handler);
    d->server.Put(".*", handler);
    d->server.Delete(".*", handler);
    // One request per connection: a client that keeps its connections (one
    // shared network manager) would otherwise hold the server's stop for the
    // whole keep-alive time.
    d->server.set_keep_alive_max_count(1);
    // A connection that is opened and left without a request (web engines
    // open them ahead of need) holds the stop as long as this.
    d->server.set_keep_alive_timeout(1);
    d->port = d->server.bind_to_any_port("127.0.0.1");
    // `listen_after_bind` blocks, so the server runs on its own thread on the port chosen by
    // `bind_to_any_port`.
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    // The socket is bound already, so early connections wait in the backlog;
    // still, give the accept loop a moment to start.
    for (int i = 0; i < 200 && !d->server.is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

FakeApi::~FakeApi() {
    // Stop must come first: until then the listening thread does not return, and joining it would
    // hang.
    d->server.stop();
    if (d->thread.joinable()) d->thread.join();
}

QString FakeApi::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(d->port);
}
int FakeApi::port() const {
    return d->port;
}

void FakeApi::on(const QString& method, const QString& path, Handler handler) {
    std::lock_guard<std::mutex> lock(d->mutex);
    // This replaces any handler for the same pair. The lock allows changing routes while the
    // server runs.
    d->routes[{method, path}] = std::move(handler);
}

void FakeApi::on(const QString& method, const QString& path, const FakeReply& reply) {
    on(method, path, [reply](const RecordedRequest&) { return reply; });
}

void FakeApi::onSequence(const QString& method, const QString& path, QList<FakeReply> replies) {
    // The list has its own mutex because the handler runs on the server thread. Its last reply is
    // returned without being taken, so [A,B] serves A, B, B, B…, and an empty list gives 404 with
    // no body.
    auto state = std::make_shared<std::pair<std::mutex, QList<FakeReply>>>();
    state->second = std::move(replies);
    on(method, path, [state](const RecordedRequest&) {
        std::lock_guard<std::mutex> lock(state->first);
        if (state->second.isEmpty()) return FakeReply{404, {}};
        if (state->second.size() == 1) return state->second.first();
        return state->second.takeFirst();
    });
}

void FakeApi::clearRoutes() {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->routes.clear();
}

QList<RecordedRequest> FakeApi::requests() const {
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->log;
}

QList<RecordedRequest> FakeApi::requests(const QString& path) const {
    QList<RecordedRequest> out;
    // This filters a copy of the log taken under the lock, so it doesn't hold the lock while
    // filtering.
    for (const auto& r : requests())
        if (r.path == path) out.append(r);
    return out;
}

int FakeApi::count(const QString& path) const {
    // An empty path counts every request.
    return int(path.isEmpty() ? requests().size() : requests(path).size());
}

RecordedRequest FakeApi::last(const QString& path) const {
    const auto list = path.isEmpty() ? requests() : requests(path);
    // With no match it returns a default-constructed request.
    return list.isEmpty() ? RecordedRequest{} : list.last();
}

void FakeApi::clearLog() {
    std::lock_guard<std::mutex> lock(d->mutex);
    d->log.clear();
    d->answeredPaths.clear();
    // Pending requests are kept, but the new generation stops their answers from being counted.
    ++d->generation;
}

bool FakeApi::waitFor(int n, const QString& path, int timeoutMs) const {
    return QTest::qWaitFor([&] { return count(path) >= n; }, timeoutMs);
}

int FakeApi::answered(const QString& path) const {
    std::lock_guard<std::mutex> lock(d->mutex);
    // A path must match exactly; an empty one counts every answer.
    return int(path.isEmpty() ? d->answeredPaths.size() : d->answeredPaths.count(path));
}

bool FakeApi::waitForAnswered(int n, const QString& path, int timeoutMs) const {
    return QTest::qWaitFor([&] { return answered(path) >= n; }, timeoutMs);
}

bool FakeApi::isQuiet(int quietMs) const {
    std::lock_guard<std::mutex> lock(d->mutex);
    // `lastArrival` starts at 0 on a clock started at construction. Example: with a last arrival
    // at 1000 ms and the time now 1100 ms, a 150 ms quiet is not yet reached.
    return d->pending.empty() && d->clock.elapsed() - d->lastArrival >= quietMs;
}

bool FakeApi::waitForQuiet(int quietMs, int timeoutMs) const {
    return QTest::qWaitFor([&] { return isQuiet(quietMs); }, timeoutMs);
}

QByteArray envelope(const QJsonValue& data, int code, const QString& msg) {
    QJsonObject o{{"code", code}};
    if (!msg.isEmpty()) o.insert("msg", msg);
    // A default-constructed `QJsonValue` is null, not undefined, so it still yields "data":null.
    // The output is compact JSON.
    if (!data.isUndefined()) o.insert("data", data);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

void FakeApi::useForAllHosts() const {
    auto& c = platform::Configuration::instance();
    // All three hosts get the same base URL, so routes distinguish requests only by method and
    // path.
    c.setApiBase(baseUrl());
    c.setWebBase(baseUrl());
    c.setLookupBase(baseUrl());
}

} // namespace testsupport
