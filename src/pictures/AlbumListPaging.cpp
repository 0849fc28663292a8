#include "AlbumListPaging.h"

#include "core/Function.h"
#include "core/HTTPManager.h"
#include "core/LMRConstant.h"
#include "core/ReplyEnvelope.h"
#include "platform/ScrollView.h"
#include "shell/ListPaging.h"

#include <QJsonDocument>
#include <QPointer>

namespace {
constexpr double kPageTimeout = 30;
} // namespace

AlbumListPaging::AlbumListPaging(std::function<void()> reload, QObject* parent)
    : QObject(parent), m_reload(std::move(reload)) {}

void AlbumListPaging::clear() {
    ++m_generation;
    m_pictureData.clear();
    m_noMore = false;
    if (m_reload) m_reload();
}

void AlbumListPaging::themePicture(const QString& tid) {
    m_tid = tid;
    clear();
    themePictureByUpdate(false);
}

void AlbumListPaging::search(const QString& keyword) {
    m_keywork = keyword;
    clear();
    searchPictureByUpdate(false);
}

QVariantMap AlbumListPaging::pageParameters(const QString& firstKey, const QString& firstValue,
                                            bool more) const {
    QVariantMap parameters{{firstKey, firstValue}};
    if (more && !m_pictureData.isEmpty()) {
        const auto& last = m_pictureData.last();
        parameters.insert(QStringLiteral("lastId"), last->dataID);
        parameters.insert(QStringLiteral("lastTime"), last->postTime);
    }
    return parameters;
}

void AlbumListPaging::themePictureByUpdate(bool more) {
    m_requestStatus = LMRRequestStatusLoading;
    auto client = HTTPManager::manager(this);
    client->setTimeoutInterval(kPageTimeout);
    if (m_rawThemeReplies) client->setResponseMode(HTTPRequestClient::ResponseMode::Raw);
    const quint64 generation = m_generation;
    client->GET(
        LMRConstant::URLPictureThemePicture(),
        Function::commonParameters(
            pageParameters(QString::fromLatin1(LMRConstant::ParamThemeId), m_tid, more)),
        [this, more, generation](const HTTPOperationPtr& operation, const QVariant&) {
            replied(QVariant(operation->responseData()), more, generation);
        },
        [this, generation](const HTTPOperationPtr&, const HTTPError&) {
            if (generation == m_generation) m_requestStatus = LMRRequestStatusFailed;
        });
}

void AlbumListPaging::searchPictureByUpdate(bool more) {
    m_requestStatus = LMRRequestStatusLoading;
    auto client = HTTPManager::manager(this);
    client->setTimeoutInterval(kPageTimeout);
    QVariantMap parameters = pageParameters(QStringLiteral("keyword"), m_keywork, more);
    if (!m_searchType.isEmpty()) parameters.insert(QStringLiteral("type"), m_searchType);
    const quint64 generation = m_generation;
    client->GET(
        LMRConstant::URLApiSearch(), parameters,
        [this, more, generation](const HTTPOperationPtr& operation, const QVariant&) {
            replied(QVariant(operation->responseData()), more, generation);
        },
        [this, generation](const HTTPOperationPtr&, const HTTPError&) {
            if (generation == m_generation) m_requestStatus = LMRRequestStatusFailed;
        });
}

void AlbumListPaging::replied(const QVariant& body, bool more, quint64 generation) {
    if (generation != m_generation) return;
    const ReplyEnvelope reply = ReplyEnvelope::parse(body.toByteArray());
    if (reply.isSuccess()) {
        const QVariant data = reply.data();
        if (Function::empty(data)) {
            m_noMore = true;
        } else {
            QList<LMRSearchResultListModelPtr> page;
            for (const QVariant& element : data.toList()) {
                if (element.metaType().id() != QMetaType::QVariantMap) continue;
                page.append(std::make_shared<LMRSearchResultListModel>(element.toMap()));
            }
            if (more)
                m_pictureData.append(page);
            else
                m_pictureData = page;
            m_noMore = false;
        }
        m_requestStatus = LMRRequestStatusIdle;
        if (m_reload) m_reload();
        return;
    }
    m_requestStatus = LMRRequestStatusIdle;
}

void AlbumListPaging::loadMoreIfNeeded(const platform::ScrollView* list) {
    if (!shell::ListPaging::isNearTheEnd(*list)) return;
    if (m_requestStatus == LMRRequestStatusLoading || m_noMore) return;
    if (m_keywork.isEmpty() && !m_tid.isEmpty())
        themePictureByUpdate(true);
    else if (!m_keywork.isEmpty())
        searchPictureByUpdate(true);
}
