/*
 * Loads the albums of a theme or of a keyword search in pages through shell::ListPaging. It keeps
 * them in pictureData and calls the owner's reload after each change. themePicture and search set
 * their key, clear the list and load the first page; later pages come from loadMoreIfNeeded.
 */
#include "AlbumListPaging.h"

#include "shell/Function.h"
#include "core/LMRConstant.h"
#include "core/ReplyEnvelope.h"

namespace {
constexpr double kPageTimeout = 30;
} // namespace

AlbumListPaging::AlbumListPaging(std::function<void()> reload, QObject* parent)
    : QObject(parent), m_reload(std::move(reload)) {}

void AlbumListPaging::clear() {
    m_pictureData.clear();
    m_paging.setNoMore(false);
    // The owner redraws the empty list before the first page arrives.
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

void AlbumListPaging::themePictureByUpdate(bool more) {
    shell::ListPaging::Request request;
    request.url = LMRConstant::URLPictureThemePicture();
    request.parameters =
        Function::commonParameters({{QString::fromLatin1(LMRConstant::ParamThemeId), m_tid}});
    request.rawReplies = m_rawThemeReplies;
    load(std::move(request), more);
}

void AlbumListPaging::searchPictureByUpdate(bool more) {
    shell::ListPaging::Request request;
    request.url = LMRConstant::URLApiSearch();
    request.parameters = {{QStringLiteral("keyword"), m_keywork}};
    // An empty type is left out of the request.
    if (!m_searchType.isEmpty()) request.parameters.insert(QStringLiteral("type"), m_searchType);
    load(std::move(request), more);
}

void AlbumListPaging::load(shell::ListPaging::Request request, bool more) {
    request.timeout = kPageTimeout;
    if (more && !m_pictureData.isEmpty()) {
        const auto& last = m_pictureData.last();
        // The next page is keyed on the last album held; with nothing held, a next-page request
        // goes out without these keys.
        request.parameters.insert(shell::ListPaging::pagingKeys(last->dataID, last->postTime));
    }
    // These lists read `data` only from a reply whose code is 1; a refused
    // reply leaves the list idle and unchanged, unlike a failed request.
    auto refused = std::make_shared<bool>(false);
    // The refusal flag is shared so that onFailure, a separate callback, can tell a refusal this
    // reader saw from any other failure.
    request.read = [refused](const ReplyEnvelope& reply) -> std::optional<QVariantList> {
        *refused = !reply.isSuccess();
        if (*refused) return std::nullopt;
        return Function::empty(reply.data()) ? QVariantList() : reply.data().toList();
    };
    auto onPage = [this, more](const QVariantList& items) {
        // An empty page changes nothing held but still calls reload; elements that are not maps
        // are dropped.
        if (!items.isEmpty()) {
            QList<LMRSearchResultListModelPtr> page;
            for (const QVariant& element : items)
                if (element.metaType().id() == QMetaType::QVariantMap)
                    page.append(std::make_shared<LMRSearchResultListModel>(element.toMap()));
            if (more)
                m_pictureData.append(page);
            else
                m_pictureData = page;
        }
        if (m_reload) m_reload();
    };
    auto onFailure = [this, refused] {
        if (*refused) m_paging.setStatus(shell::ListPaging::Idle);
    };
    if (more)
        m_paging.loadNextPage(request, this, onPage, onFailure);
    else
        m_paging.loadFirstPage(request, this, onPage, onFailure);
}

void AlbumListPaging::loadMoreIfNeeded(const platform::ScrollView* list) {
    if (!m_paging.shouldLoadMore(*list)) return;
    // A keyword, when set, picks search pages; theme pages need an empty keyword and a theme id,
    // and with neither nothing loads.
    if (m_keywork.isEmpty() && !m_tid.isEmpty())
        themePictureByUpdate(true);
    else if (!m_keywork.isEmpty())
        searchPictureByUpdate(true);
}
