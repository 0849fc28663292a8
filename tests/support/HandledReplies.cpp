/*
 * Counts finished replies of the shared network manager by URL path. The constructor connects to
 * its finished signal, and the destructor disconnects so the lambda capturing this cannot outlive
 * the object.
 */
#include "HandledReplies.h"

#include "core/HTTPManager.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

namespace testsupport {

HandledReplies::HandledReplies() {
    m_connection = QObject::connect(&HTTPManager::network(), &QNetworkAccessManager::finished,
                                    [this](QNetworkReply* reply) { m_paths.append(reply->url().path()); });
}

HandledReplies::~HandledReplies() {
    QObject::disconnect(m_connection);
}

int HandledReplies::count(const QString& path) const {
    // An empty path counts every reply.
    return int(path.isEmpty() ? m_paths.size() : m_paths.count(path));
}

bool HandledReplies::waitFor(int n, const QString& path, int timeoutMs) const {
    return QTest::qWaitFor([&] { return count(path) >= n; }, timeoutMs);
}

} // namespace testsupport
