#include "AlbumListView.h"

#include "LMRPhotoAlbumHelper.h"
#include "PictureListParts.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "platform/ActivityIndicatorView.h"
#include "platform/Button.h"
#include "platform/Geometry.h"
#include "platform/Label.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/ScreenRegistry.h"
#include "shell/SpringfoldWrapper.h"

namespace pictures {

AlbumListView::AlbumListView(Settings settings, platform::CollectionViewLayout* layout, QWidget* parent)
    : platform::CollectionView(layout, parent), m_settings(std::move(settings)) {}

AlbumListView::~AlbumListView() = default;

void AlbumListView::setUp(const QMarginsF& insets) {
    setDataSource(this);
    setDelegate(this);
    setBackgroundColor(Qt::transparent);
    setContentInset(insets);
    setAlwaysBounceVertical(true);
    registerCell<LMRPhotoListCollectionViewCell>(m_settings.cellIdentifier);
    registerSupplementaryView<platform::CollectionReusableView>(platform::ElementKind::Footer,
                                                                kFooterIdentifier);
    m_paging.setStatus(shell::ListPaging::Idle);
    // Only a first page with albums clears the end of the list.
    m_paging.setLaterPagesClearNoMore(false);
    auto* wrapper = new SpringfoldWrapper(this);
    QPointer<AlbumListView> self(this);
    wrapper->setDidPullToRefresh([self] {
        if (self) self->loadDataWithURL();
    });
    m_bounceWrapper = wrapper;
    addSubview(wrapper, QRectF());
}

SpringfoldWrapper* AlbumListView::bounceWrapper() const {
    return m_bounceWrapper;
}

void AlbumListView::reloadData(const QList<LMRPhotoListModelPtr>& albums) {
    m_dataArray = albums;
    platform::CollectionView::reloadData();
}

void AlbumListView::keepAlbums(const QList<LMRPhotoListModelPtr>& albums) {
    reloadData(albums);
    CacheManager::saveRecords(albums, m_settings.cacheKey);
}

shell::ListPaging::Request AlbumListView::pageRequest(const QVariantMap& pagingKeys) const {
    QVariantMap extra = pagingKeys;
    if (m_settings.parameters) extra.insert(m_settings.parameters());
    shell::ListPaging::Request request;
    request.url = LMRConstant::URLPictureSpecial();
    request.parameters = Function::commonParameters(extra);
    request.rawReplies = m_settings.rawReplies;
    request.timeout = m_settings.timeout;
    return request;
}

void AlbumListView::loadDataWithURL() {
    const auto endRefreshing = [this] {
        shell::ListPaging::endRefreshingLater([this] { resetRefreshControl(); }, this);
    };
    m_paging.loadFirstPage(
        pageRequest({}), this,
        [this, endRefreshing](const QVariantList& items) {
            const auto albums = LMRPhotoListModel::modelsFromArray(items);
            if (m_settings.forgetUnlikedOnFirstPage) LMRPhotoAlbumHelper::forgetAlbumsNotLiked(albums);
            keepAlbums(albums);
            endRefreshing();
        },
        endRefreshing);
}

void AlbumListView::loadMoreData() {
    m_paging.setStatus(shell::ListPaging::Loading);
    changeLoadStatusLoading();
    const auto held = heldAlbums();
    // Nothing to page after: the state stays 1 until a first page answers.
    if (held.isEmpty()) return;
    const LMRPhotoListModelPtr last = held.last();
    m_paging.loadNextPage(
        pageRequest(shell::ListPaging::pagingKeys(last->dataID, last->postTime)), this,
        [this](const QVariantList& items) {
            auto albums = heldAlbums();
            const auto page = LMRPhotoListModel::modelsFromArray(items);
            LMRPhotoAlbumHelper::forgetAlbumsNotLiked(page);
            albums.append(page);
            keepAlbums(albums);
            changeLoadStatusDone();
        },
        [this] { changeLoadStatusFailure(); });
}

void AlbumListView::resetRefreshControl() {
    if (m_bounceWrapper) m_bounceWrapper->stopLoadingAnimation();
}

void AlbumListView::changeLoadStatusLoading() {
    if (!m_indicator) return;
    m_indicator->startAnimating();
    m_infoLabel->show();
    m_errorLabel->hide();
    m_clearBtn->hide();
}

void AlbumListView::changeLoadStatusDone() {
    m_paging.setStatus(shell::ListPaging::Idle);
    if (!m_indicator) return;
    m_indicator->stopAnimating();
    m_infoLabel->hide();
}

void AlbumListView::changeLoadStatusFailure() {
    m_paging.setStatus(shell::ListPaging::Failed);
    if (!m_indicator) return;
    m_indicator->stopAnimating();
    m_infoLabel->hide();
    m_errorLabel->show();
    m_clearBtn->show();
}

void AlbumListView::clickClearBtn() {
    if (m_paging.isLoading()) return;
    m_paging.setStatus(shell::ListPaging::Loading);
    changeLoadStatusLoading();
    loadMoreData();
}

int AlbumListView::numberOfItemsInSection(platform::CollectionView*, int) {
    return int(m_dataArray.size());
}

platform::CollectionViewCell* AlbumListView::cellForItemAtIndexPath(platform::CollectionView*,
                                                                    const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRPhotoListCollectionViewCell*>(
        dequeueReusableCell(m_settings.cellIdentifier, indexPath));
    const LMRPhotoListModelPtr album = m_dataArray.value(indexPath.item);
    cell->setDelegate(this);
    if (album) cell->showCard(album);
    return cell;
}

platform::CollectionReusableView*
AlbumListView::viewForSupplementaryElement(platform::CollectionView*, platform::ElementKind kind,
                                           const platform::IndexPath& indexPath) {
    if (kind == platform::ElementKind::Footer) return footerView(indexPath);
    return nullptr;
}

platform::CollectionReusableView* AlbumListView::footerView(const platform::IndexPath& indexPath) {
    auto* footer =
        dequeueReusableSupplementaryView(platform::ElementKind::Footer, kFooterIdentifier, indexPath);
    const int w = platform::Screen::width();
    if (!m_indicator) {
        // Made once, in the loading look; later footers get the same contents.
        const QFont font = palette::systemFont(palette::TextSize::Body);
        m_indicator =
            new platform::ActivityIndicatorView(platform::ActivityIndicatorView::Style::Gray, footer);
        const QRect indicator(int(w * 0.5 - 10), 12, 20, 20);
        m_indicator->setGeometry(indicator);
        m_infoLabel = new platform::Label(QStringLiteral("正在加载更多"), footer);
        m_infoLabel->setGeometry(indicator.x() + 30, indicator.y(), w - (indicator.x() + 30), 20);
        m_infoLabel->setTextColor(Qt::white);
        m_infoLabel->setFont(font);
        m_indicator->startAnimating();
        m_errorLabel = new platform::Label(QStringLiteral("加载失败，点击重新加载"), footer);
        m_errorLabel->setGeometry(0, 12, w, 20);
        m_errorLabel->setTextColor(Qt::white);
        m_errorLabel->setFont(font);
        m_errorLabel->setAlignment(Qt::AlignCenter);
        m_clearBtn = new platform::Button(footer);
        m_clearBtn->setBackgroundColor(Qt::transparent);
        m_clearBtn->setGeometry(0, 0, w, 44);
        connect(m_clearBtn, &platform::Button::clicked, this, &AlbumListView::clickClearBtn);
        m_errorLabel->hide();
        m_clearBtn->hide();
    }
    for (QWidget* part :
         {static_cast<QWidget*>(m_indicator.data()), static_cast<QWidget*>(m_infoLabel.data()),
          static_cast<QWidget*>(m_errorLabel.data()), static_cast<QWidget*>(m_clearBtn.data())}) {
        if (part->parentWidget() == footer) continue;
        const bool hidden = part->isHidden();
        part->setParent(footer);
        part->setVisible(!hidden);
    }
    return footer;
}

void AlbumListView::didSelectItemAtIndexPath(platform::CollectionView*,
                                             const platform::IndexPath& indexPath) {
    const LMRPhotoListModelPtr album = m_dataArray.value(indexPath.item);
    if (!album) return;
    pushFromOwner(
        this, shell::ScreenRegistry::make(QStringLiteral("LMRPhotoBrowserViewController"),
                                          {{QStringLiteral("dataID"), album->dataID},
                                           {QStringLiteral("listModel"), platform::recordVariant(album)}}));
}

void AlbumListView::scrollViewDidScroll(platform::ScrollView*) {
    if (m_paging.shouldLoadMore(*this)) loadMoreData();
}

} // namespace pictures
