/*
 * Shows albums paged by a shell list host: the host asks pageRequest for each page, and on each
 * page that arrives the view calls pageArrived and reloads. Its Look picks the footer, an optional
 * search-bar header and optional pull to refresh. The footer is either a plain loading footer or a
 * retry footer, whose indicator, labels and button are made once and moved to whichever footer is
 * shown. AlbumCardList fills the list with album cards that open the photo browser.
 */
#include "AlbumListView.h"

#include "LMRPhotoBrowserViewController.h"
#include "platform/base/Geometry.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/Palette.h"
#include "shell/Routes.h"
#include "shell/SpringfoldWrapper.h"

namespace pictures {

using Outcome = shell::ListPaging::Outcome;

AlbumListView::AlbumListView(Look look, platform::CollectionViewLayout* layout, QWidget* parent)
    : platform::CollectionView(layout, parent), m_look(std::move(look)) {}

shell::ListHostBase::Options AlbumListView::hostOptions(const Look& look) {
    shell::ListHostBase::Options options;
    // A retry footer runs only while a next page loads and lets a tap ask again; other looks keep
    // the host's default options.
    if (look.footer == Footer::Retry) {
        options.footerRuns = shell::ListHostBase::FooterRuns::WhileNextPageLoads;
        options.footerRetries = true;
    }
    return options;
}

void AlbumListView::setUp(const QMarginsF& insets) {
    // The views are registered before the data source is set: setting it lays
    // the list out, footer included, at once.
    if (m_look.footer == Footer::Retry)
        registerSupplementaryView<AlbumRetryFooter>(platform::ElementKind::Footer, m_look.footerIdentifier);
    else
        registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                          m_look.footerIdentifier);
    if (!m_look.headerIdentifier.isEmpty())
        registerSupplementaryView<platform::CollectionReusableView>(platform::ElementKind::Header,
                                                                    m_look.headerIdentifier);
    // The request hook ignores whether a next page is asked for; pageRequest alone decides the
    // request.
    shell::ListHostBase::Hooks hooks{.request = [this](bool) { return pageRequest(); },
                                     .pageDone =
                                         [this](Outcome outcome) {
                                             // Only a delivered page reloads the list; other
                                             // outcomes leave the albums and cells as they are.
                                             if (outcome != Outcome::Page) return;
                                             pageArrived();
                                             platform::CollectionView::reloadData();
                                         }};
    // Only with pull to refresh does the host get a way to stop the wrapper's loading animation.
    if (m_look.pullToRefresh) hooks.endRefreshing = [this] { resetRefreshControl(); };
    host().attach(this, std::move(hooks));
    setDataSource(this);
    setDelegate(this);
    setBackgroundColor(Qt::transparent);
    setContentInset(insets);
    setAlwaysBounceVertical(true);
    // The list starts idle, neither loading nor failed, before any request.
    paging().setStatus(shell::ListPaging::Idle);
    if (!m_look.pullToRefresh) return;
    auto* wrapper = new SpringfoldWrapper(this);
    // The guarded pointer makes a pull that fires after the list is gone do nothing; a pull
    // reloads from the first page.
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

void AlbumListView::loadDataWithURL() {
    host().load(false);
}

void AlbumListView::loadMoreData() {
    host().load(true);
}

void AlbumListView::resetRefreshControl() {
    if (m_bounceWrapper) m_bounceWrapper->stopLoadingAnimation();
}

void AlbumListView::showRetryFooterState(shell::FooterState state) {
    // Before the first retry footer is built there are no parts to update.
    if (!m_indicator) return;
    const bool running = state == shell::FooterState::Running;
    const bool failed = state == shell::FooterState::Failed;
    if (running)
        m_indicator->startAnimating();
    else
        m_indicator->stopAnimating();
    // Running shows the spinner and its label, and failed shows the error text and the full-width
    // button that retries. Any other state stops the spinner and hides the labels and the button.
    m_infoLabel->setVisible(running);
    // A refusal says the server's reason, which asking again does not cure.
    m_errorLabel->setText(shell::retryFooterText(paging().lastError()));
    m_errorLabel->setVisible(failed);
    m_clearBtn->setVisible(failed);
}

void AlbumListView::clickClearBtn() {
    host().retry();
}

PictureSearchBar* AlbumListView::searchBar() {
    if (!m_searchBar) {
        m_searchBar = new PictureSearchBar(this);
        // Made on first use, as wide as the view minus the left inset on each side.
        m_searchBar->setGeometry(0, 0, int(width() - 2 * contentInset().left()), PictureSearchBar::kHeight);
        m_searchBar->setPlaceholder(searchPlaceholder());
        m_searchBar->setSearchButtonHandler([this] { searchBarSearchButtonClicked(); });
    }
    return m_searchBar;
}

int AlbumListView::numberOfItemsInSection(platform::CollectionView*, int) {
    return albumCount();
}

platform::CollectionReusableView*
AlbumListView::viewForSupplementaryElement(platform::CollectionView*, platform::ElementKind kind,
                                           const platform::IndexPath& indexPath) {
    if (kind == platform::ElementKind::Header) {
        // The header appears only when a header identifier was given and the search bar is on.
        if (!m_showSearchBar || m_look.headerIdentifier.isEmpty()) return nullptr;
        return headerWithSearchBar(this, m_look.headerIdentifier, indexPath, searchBar());
    }
    platform::CollectionReusableView* footer =
        m_look.footer == Footer::Retry
            ? retryFooter(indexPath)
            : dequeueReusableSupplementaryView(kind, m_look.footerIdentifier, indexPath);
    // The host is told of each footer returned, including a null one from retryFooter.
    host().setFooter(footer);
    return footer;
}

std::optional<QSizeF> AlbumListView::referenceSizeForHeaderInSection(platform::CollectionView* collectionView,
                                                                     int section) {
    // Without a header identifier, the delegate's default header size applies.
    if (m_look.headerIdentifier.isEmpty())
        return platform::CollectionViewDelegate::referenceSizeForHeaderInSection(collectionView, section);
    return QSizeF(platform::Screen::width(), m_showSearchBar ? PictureSearchBar::kHeight : 0);
}

platform::CollectionReusableView* AlbumListView::retryFooter(const platform::IndexPath& indexPath) {
    auto* footer =
        dequeueReusableSupplementaryView(platform::ElementKind::Footer, m_look.footerIdentifier, indexPath);
    // Its parts are made inside it: without a footer they would be windows.
    if (!footer) return nullptr;
    const int w = platform::Screen::width();
    if (!m_indicator) {
        // Made once, in the loading look; later footers get the same contents.
        const QFont font = palette::systemFont(palette::TextSize::Body);
        m_indicator =
            new platform::ActivityIndicatorView(platform::ActivityIndicatorView::Style::Gray, footer);
        // The spinner is centred, 20 × 20 at y = 12: for W = 375 it starts at x = 177, and the
        // label starts 30 further right at 207, 168 wide.
        const QRect indicator(int(w * 0.5 - 10), 12, 20, 20);
        m_indicator->setGeometry(indicator);
        m_infoLabel = new platform::Label(QStringLiteral("正在加载更多"), footer);
        m_infoLabel->setGeometry(indicator.x() + 30, indicator.y(), w - (indicator.x() + 30), 20);
        m_infoLabel->setTextColor(Qt::white);
        m_infoLabel->setFont(font);
        m_indicator->startAnimating();
        m_errorLabel = new platform::Label(shell::retryFooterText({}), footer);
        m_errorLabel->setGeometry(0, 12, w, 20);
        m_errorLabel->setTextColor(Qt::white);
        m_errorLabel->setFont(font);
        m_errorLabel->setAlignment(Qt::AlignCenter);
        m_clearBtn = new platform::Button(footer);
        m_clearBtn->setBackgroundColor(Qt::transparent);
        // The transparent button covers the footer's top 44, so a tap anywhere there retries; it
        // and the error text stay hidden until a failure.
        m_clearBtn->setGeometry(0, 0, w, 44);
        connect(m_clearBtn, &platform::Button::clicked, this, &AlbumListView::clickClearBtn);
        m_errorLabel->hide();
        m_clearBtn->hide();
    }
    // Only a retry footer reports its states; the lambda refreshes the shared parts each time.
    if (auto* retry = qobject_cast<AlbumRetryFooter*>(footer))
        retry->setShowState([this](shell::FooterState state) { showRetryFooterState(state); });
    for (QWidget* part :
         {static_cast<QWidget*>(m_indicator.data()), static_cast<QWidget*>(m_infoLabel.data()),
          static_cast<QWidget*>(m_errorLabel.data()), static_cast<QWidget*>(m_clearBtn.data())}) {
        // A reused footer may not be the one the parts were made in, so the parts follow whichever
        // footer was dequeued last.
        if (part->parentWidget() == footer) continue;
        const bool hidden = part->isHidden();
        // Qt hides a widget when its parent changes, so the visibility from before the move is
        // restored.
        part->setParent(footer);
        part->setVisible(!hidden);
    }
    return footer;
}

void AlbumListView::scrollViewDidScroll(platform::ScrollView*) {
    // The next page is the host's.
    if (m_searchBar && m_searchBar->isEditing()) m_searchBar->endEditing();
}

AlbumListView::Look AlbumCardList::cardLook(const QString& cellIdentifier) {
    Look look;
    look.cellIdentifier = cellIdentifier;
    // Card lists pull to refresh; every other Look field keeps its default.
    look.pullToRefresh = true;
    return look;
}

void AlbumCardList::setUpCards(const QString& cellIdentifier, const QMarginsF& insets) {
    m_cellIdentifier = cellIdentifier;
    // The cell class is registered before setUp, which sets the data source and lays the list out
    // at once.
    registerCell<LMRPhotoListCollectionViewCell>(cellIdentifier);
    setUp(insets);
}

platform::CollectionViewCell* AlbumCardList::cellForItemAtIndexPath(platform::CollectionView*,
                                                                    const platform::IndexPath& indexPath) {
    auto* cell =
        static_cast<LMRPhotoListCollectionViewCell*>(dequeueReusableCell(m_cellIdentifier, indexPath));
    cell->setDelegate(this);
    // A row with no album gets the dequeued cell as it comes, without a new card.
    if (const LMRPhotoListModelPtr album = albumAt(indexPath.item)) cell->showCard(album);
    return cell;
}

void AlbumCardList::didSelectItemAtIndexPath(platform::CollectionView*,
                                             const platform::IndexPath& indexPath) {
    const LMRPhotoListModelPtr album = albumAt(indexPath.item);
    // A tap on a row with no album does nothing; otherwise the photo browser opens on that album's
    // id and model.
    if (!album) return;
    shell::routes::push(
        this, LMRPhotoBrowserViewController::make(shell::routes::AlbumViewer(album->dataID, album)));
}

} // namespace pictures
