/*
 * Shows the album ranking as a single column of full-width cards. A ListHost makes one unpaged
 * request, turns each row into a photo card and reports the cards to the album helper, and the
 * collection view draws each row as a card under a rank badge. When a page arrives, the view
 * reloads and plays an entrance: the visible rows slide in from the right in rank order while
 * their badges spring up from a fifth of their size. The footer follows the host's state, showing
 * a spinner while loading and, after a failure, a retry button that reloads the list from scratch.
 */
#include "LMRLeaderboardListCollectionView.h"

#include "LMRPhotoAlbumHelper.h"
#include "LMRPhotoBrowserViewController.h"
#include "PicturesRequests.h"
#include "core/LMRConstant.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/PictureSearchBar.h"

#include <algorithm>

namespace {
class LeaderboardFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LeaderboardFlowLayout() {
        const double w = platform::Screen::width();
        // Height is the width scaled by 424/730 plus 5, for example a width of 365 gives
        // 365/730*424 = 212, plus 5 is 217. Zero spacing makes the rows touch.
        setItemSize(QSizeF(w, w / 730 * 424 + 5));
        setMinimumLineSpacing(0);
        setMinimumInteritemSpacing(0);
    }
};

// Builds a new card on each call, so the received callback, the cells and the viewer never share
// one card object.
LMRPhotoListModelPtr cardOf(const LMRLeaderboardListModel& row) {
    auto card = std::make_shared<LMRPhotoListModel>();
    card->initWithLeaderboardModel(row);
    return card;
}
} // namespace

LMRLeaderboardListCollectionViewCell::LMRLeaderboardListCollectionViewCell(QWidget* parent)
    : LMRPhotoListCollectionViewCell(parent) {
    // The badge sits inside contentView, so it slides with the card when reloadCellAnimation moves
    // the content, and it is scaled on its own.
    leaderboardView = new QWidget(contentView());
    leaderboardImage = new platform::ImageView(leaderboardView);
    leaderboardImage->setContentMode(platform::ImageView::ContentMode::AspectFit);
    leaderboardLabel = new platform::Label(leaderboardView);
    leaderboardLabel->setAlignment(Qt::AlignCenter);
    leaderboardLabel->setTextColor(Qt::white);
    leaderboardLabel->setFont(palette::boldSystemFont(palette::TextSize::Callout));
}

void LMRLeaderboardListCollectionViewCell::resizeEvent(QResizeEvent* event) {
    LMRPhotoListCollectionViewCell::resizeEvent(event);
    leaderboardView->setGeometry(15, 5, 36, 44);
    leaderboardImage->setGeometry(0, 0, 36, 44);
    leaderboardLabel->setGeometry(0, 6, 36, 24);
    // Raised so the badge stays above whatever the base cell lays out in the content view.
    leaderboardView->raise();
}

LMRLeaderboardFootCollectionReusableView::LMRLeaderboardFootCollectionReusableView(QWidget* parent)
    : platform::CollectionReusableView(parent) {
    m_retryButton = new platform::Button(this);
    m_retryButton->setTitle(shell::retryFooterText({}));
    m_retryButton->setTitleColor(Qt::white);
    m_retryButton->setBackgroundColor(Qt::transparent);
    // Hidden until showRetry; the footer starts out with neither the button nor the indicator
    // showing.
    m_retryButton->hide();
    connect(m_retryButton, &platform::Button::clicked, this,
            &LMRLeaderboardFootCollectionReusableView::retryTapped);
}

void LMRLeaderboardFootCollectionReusableView::showLoading() {
    m_retryButton->hide();
    // The indicator is made on the first showLoading and centred from the footer width at that
    // moment; because it is held by a QPointer, it is made again if it has been destroyed.
    if (!m_activityView) {
        m_activityView =
            new platform::ActivityIndicatorView(platform::ActivityIndicatorView::Style::Gray, this);
        m_activityView->setGeometry(width() / 2 - 10, 2, 20, 20);
    }
    m_activityView->startAnimating();
}

void LMRLeaderboardFootCollectionReusableView::hideLoading() {
    m_retryButton->hide();
    // Also hides the retry button, so showRetry can call this first and then show only the button.
    if (m_activityView) m_activityView->stopAnimating();
}

void LMRLeaderboardFootCollectionReusableView::showRetry() {
    hideLoading();
    // The button covers the whole footer, so a tap anywhere on it retries.
    m_retryButton->setGeometry(rect());
    m_retryButton->show();
    m_retryButton->raise();
}

void LMRLeaderboardFootCollectionReusableView::setFailureText(const QString& text) {
    m_retryButton->setTitle(text);
}

// Stopped hides the indicator, Failed shows the retry button, and every other state spins.
void LMRLeaderboardFootCollectionReusableView::showListState(shell::FooterState state) {
    if (state == shell::FooterState::Stopped)
        hideLoading();
    else if (state == shell::FooterState::Failed)
        showRetry();
    else
        showLoading();
}

namespace {
// Loaded once per run and not paged; a refused reply leaves it empty and idle.
// The rows are the server's word on their albums.
shell::PagedList<LMRLeaderboardListModel>::Settings leaderboardRows() {
    shell::PagedList<LMRLeaderboardListModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    settings.initial = shell::ListPaging::NotLoaded;
    settings.received = [](const QList<LMRLeaderboardListModelPtr>& rows, bool) {
        QList<LMRPhotoListModelPtr> cards;
        for (const auto& row : rows)
            if (row) cards.append(cardOf(*row));
        // Null rows are skipped. The received flag is ignored, and the helper is always told
        // false.
        LMRPhotoAlbumHelper::heardCards(cards, false);
    };
    return settings;
}

// Spins until the ranking is in; a load that fails or is refused offers a
// retry instead of spinning for ever.
shell::ListHostBase::Options leaderboardHost() {
    // A single page, so scrolling never asks for more; the footer spins until a reply or a failure
    // comes.
    return {.loadMoreOnScroll = false,
            .footerRuns = shell::ListHostBase::FooterRuns::UntilAnswered,
            .footerRetries = true};
}
} // namespace

LMRLeaderboardListCollectionView::LMRLeaderboardListCollectionView(QWidget* parent)
    : platform::CollectionView(new LeaderboardFlowLayout, parent),
      m_rows(leaderboardRows(), leaderboardHost()) {
    // The request ignores the more flag and always asks for the same leaderboard page. Every
    // outcome redraws the list, but only a delivered page plays the entrance.
    m_rows.attach(this, {.request = [](bool) { return pictures::leaderboardPage(); },
                         .pageDone =
                             [this](shell::ListPaging::Outcome outcome) {
                                 platform::CollectionView::reloadData();
                                 if (outcome != shell::ListPaging::Outcome::Page) return;
                                 // Lays out first so visibleCells already holds the cells for the
                                 // new rows before they are animated.
                                 layoutIfNeeded();
                                 reloadCellAnimation();
                             }});
    setDataSource(this);
    setDelegate(this);
    setBackgroundColor(Qt::transparent);
    setContentInset(QMarginsF(0, 8, 0, 10));
    setAlwaysBounceVertical(true);
    registerCell<LMRLeaderboardListCollectionViewCell>(kCellIdentifier);
    registerSupplementaryView<LMRLeaderboardFootCollectionReusableView>(
        platform::ElementKind::Footer, kFooterIdentifier,
        [this](LMRLeaderboardFootCollectionReusableView* footer) {
            // Each footer the view makes is wired to reload, so a retry tap clears the rows and
            // asks again.
            connect(footer, &LMRLeaderboardFootCollectionReusableView::retryTapped, this,
                    &LMRLeaderboardListCollectionView::reload);
        });
    // A 24-high footer band across the screen holds the indicator or the retry line.
    flowLayout()->setFooterReferenceSize(QSizeF(platform::Screen::width(), 24));
}

void LMRLeaderboardListCollectionView::reload() {
    // Clears before loading so old rows never mix with the new ranking; the redraw shows the empty
    // list and the footer state at once.
    m_rows.clear();
    m_rows.load(false);
    platform::CollectionView::reloadData();
}

void LMRLeaderboardListCollectionView::reloadCellAnimation() {
    QList<QPair<int, LMRLeaderboardListCollectionViewCell*>> rows;
    for (platform::CollectionViewCell* cell : visibleCells())
        if (auto* row = qobject_cast<LMRLeaderboardListCollectionViewCell*>(cell))
            if (const auto path = indexPathForCell(row)) rows.append({path->item, row});
    // Sorted by item index, so each delay follows rank rather than the order visibleCells happens
    // to return.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const int x = int(platform::Screen::width());
    for (int k = 0; k < rows.size(); ++k) {
        LMRLeaderboardListCollectionViewCell* cell = rows[k].second;
        QWidget* content = cell->contentView();
        const QRect home = content->geometry();
        // Each row starts one screen width to the right of its place and springs back; its badge
        // starts at 0.2 scale. For the third visible row (k = 2), the content waits 50*2 = 100 and
        // the badge 150*2 = 300.
        platform::setFrame(content, home.translated(x, 0));
        platform::setScale(cell->leaderboardView, 0.2);
        platform::ViewAnimation::animateSpring(
            500, 50 * k, 0.85, 0, [content, home] { platform::setFrame(content, home); }, {}, content);
        QWidget* badge = cell->leaderboardView;
        platform::ViewAnimation::animateSpring(
            1000, 150 * k, 0.45, 0, [badge] { platform::setScale(badge, 1); }, {}, badge);
    }
}

LMRLeaderboardFootCollectionReusableView* LMRLeaderboardListCollectionView::footerView() const {
    // The footer of section 0, the only section the list fills.
    return qobject_cast<LMRLeaderboardFootCollectionReusableView*>(
        supplementaryView(platform::ElementKind::Footer, 0));
}

int LMRLeaderboardListCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return int(m_rows.count());
}

platform::CollectionViewCell*
LMRLeaderboardListCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                         const platform::IndexPath& indexPath) {
    auto* cell =
        static_cast<LMRLeaderboardListCollectionViewCell*>(dequeueReusableCell(kCellIdentifier, indexPath));
    // A null row leaves the dequeued cell as it was, with only its delegate set.
    const LMRLeaderboardListModelPtr row = m_rows.at(indexPath.item);
    cell->setDelegate(this);
    if (!row) return cell;
    // The index is clamped at 3: items 0 to 2 get their own badge, and every row from the fourth
    // on shares the fourth. For item 7 the badge is "no4-icon" and the label reads "8", in the
    // palette colour instead of white.
    static const char* const badges[] = {"no1-icon", "no2-icon", "no3-icon", "no4-icon"};
    const int r = indexPath.item;
    cell->leaderboardImage->setImage(platform::Images::named(badges[qMin(r, 3)]));
    cell->leaderboardLabel->setTextColor(r < 3 ? QColor(Qt::white) : palette::RankFourthOnward);
    cell->leaderboardLabel->setText(QString::number(r + 1));
    cell->showCard(cardOf(*row));
    return cell;
}

void LMRLeaderboardListCollectionView::tapLiked(LMRPhotoListCollectionViewCell* cell) {
    if (!cell || !cell->listModel) return;
    // The card keeps the count the tap left, as the store has it.
    cell->listModel->like = QString::number(LMRPhotoAlbumHelper::shownState(cell->listModel).count);
    cell->likedLabel->setText(cell->listModel->like);
}

platform::CollectionReusableView* LMRLeaderboardListCollectionView::viewForSupplementaryElement(
    platform::CollectionView*, platform::ElementKind kind, const platform::IndexPath& indexPath) {
    // Only footers are supplied; any other kind gets null.
    if (kind != platform::ElementKind::Footer) return nullptr;
    auto* footer = static_cast<LMRLeaderboardFootCollectionReusableView*>(
        dequeueReusableSupplementaryView(platform::ElementKind::Footer, kFooterIdentifier, indexPath));
    // Hands the footer to the host, which drives it through showListState and setFailureText.
    m_rows.setFooter(footer);
    return footer;
}

void LMRLeaderboardListCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                                const platform::IndexPath& indexPath) {
    const LMRLeaderboardListModelPtr row = m_rows.at(indexPath.item);
    if (!row) return;
    // Opens the viewer with the row's id and a freshly built card, so it can show the album before
    // loading it.
    shell::routes::push(
        this, LMRPhotoBrowserViewController::make(shell::routes::AlbumViewer(row->dataID, cardOf(*row))));
}
