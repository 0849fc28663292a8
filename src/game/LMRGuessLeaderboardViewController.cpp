/*
 * Builds the guess game's ranking screen: a list of rows, each with a place, an avatar, a name and
 * a day count, and a panel above the list with the visitor's own row. The controller loads once in
 * viewDidLoad, and again when a pull follows a failure. A success fills the panel and fades it in,
 * then reloads the list; a failure goes to m_failure. Cells and the panel share styleAvatar and
 * layoutRow, so both use the same columns.
 */
#include "LMRGuessLeaderboardViewController.h"

#include "GameRequests.h"
#include "platform/base/Geometry.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

#include <QResizeEvent>

namespace {

// Side of the square avatar; half of it, 16, is the corner radius, which makes the avatar round.
constexpr int kLeaderAvatarSize = 32;

void styleAvatar(platform::ImageView* avatar) {
    avatar->setContentMode(platform::ImageView::ContentMode::AspectFill);
    avatar->setCornerRadius(kLeaderAvatarSize / 2);
    avatar->setBorder(1, palette::AvatarBorder);
}

// Place, avatar, name and days along a row of the given size.
void layoutRow(const QSize& size, QWidget* ranking, QWidget* avatar, QWidget* name, QWidget* days) {
    const int h = size.height();
    ranking->setGeometry(0, 0, 56, h);
    // Centred vertically: a 52-high row puts the avatar at (52 - 32) / 2 = 10, and the 60-high
    // panel puts it at 14.
    avatar->setGeometry(60, (h - kLeaderAvatarSize) / 2, kLeaderAvatarSize, kLeaderAvatarSize);
    name->setGeometry(104, 0, size.width() - 104 - 80, h);
    days->setGeometry(size.width() - 80, 0, 64, h);
}

} // namespace

// ---------------------------------------------------------------------------
// Cell

LMRGuessLeaderboardCollectionViewCell::LMRGuessLeaderboardCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent),
      m_rankingLabel(
          shell::label({.parent = contentView(), .colour = palette::Theme, .alignment = Qt::AlignCenter})),
      m_avatarImage(new platform::ImageView(contentView())),
      m_nameLabel(shell::label({.parent = contentView(), .colour = palette::TextDark})),
      m_guessPassLabel(shell::label({.parent = contentView(),
                                     .colour = palette::Muted,
                                     .alignment = Qt::AlignRight | Qt::AlignVCenter})) {
    // White rows on the list background; the flow layout leaves a gap of 10 between them.
    contentView()->setBackgroundColor(Qt::white);
    styleAvatar(m_avatarImage);
}

void LMRGuessLeaderboardCollectionViewCell::setLeaderboardModel(
    const game::LMRGuessLeaderboardModelPtr& model) {
    m_model = model;
    // A null model is stored as it is, and the labels are left untouched.
    if (!model) return;
    m_rankingLabel->setText(QString::number(model->ranking));
    m_avatarImage->setImageWithURL(QUrl(model->avatar));
    m_nameLabel->setText(model->nickName);
    // Day count with its suffix: guessPass 7 shows as "7天".
    m_guessPassLabel->setText(QStringLiteral("%1天").arg(model->guessPass));
}

void LMRGuessLeaderboardCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    // Lays the row out again on every resize, from the size the event gives.
    layoutRow(event->size(), m_rankingLabel, m_avatarImage, m_nameLabel, m_guessPassLabel);
}

LMRGuessLeaderboardCollectionViewFlowLayout::LMRGuessLeaderboardCollectionViewFlowLayout() {
    // Each row spans the screen width and is 52 high, with 10 between rows.
    setItemSize(QSizeF(platform::Screen::width(), 52));
    setMinimumLineSpacing(10);
}

// ---------------------------------------------------------------------------
// List

LMRGuessLeaderboardCollectionView::LMRGuessLeaderboardCollectionView(QWidget* parent)
    : platform::CollectionView(new LMRGuessLeaderboardCollectionViewFlowLayout, parent) {
    // The view is its own delegate and data source, over m_leaderboardData.
    setDelegate(this);
    setDataSource(this);
    // The controller later replaces this inset with one that also clears its panel.
    setContentInset(kInset);
    setAlwaysBounceVertical(true);
    setBackgroundColor(palette::ListBackground);
    // Registered under the same identifier that cellForItemAtIndexPath dequeues, so the
    // static_cast there gets this cell type.
    registerCell<LMRGuessLeaderboardCollectionViewCell>(QLatin1String(kCellIdentifier));
}

void LMRGuessLeaderboardCollectionView::loadLeaderboard(
    const QList<game::LMRGuessLeaderboardModelPtr>& leaderboard) {
    // Replaces every row at once, then redraws from the new list.
    m_leaderboardData = leaderboard;
    reloadData();
}

int LMRGuessLeaderboardCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return int(m_leaderboardData.size());
}

platform::CollectionViewCell*
LMRGuessLeaderboardCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                          const platform::IndexPath& ip) {
    auto* cell = static_cast<LMRGuessLeaderboardCollectionViewCell*>(
        dequeueReusableCell(QLatin1String(kCellIdentifier), ip));
    // QList::value gives a null pointer for an index outside the list, and setLeaderboardModel
    // accepts that.
    cell->setLeaderboardModel(m_leaderboardData.value(ip.item));
    return cell;
}

// ---------------------------------------------------------------------------
// Screen

LMRGuessLeaderboardViewController::LMRGuessLeaderboardViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRGuessLeaderboardViewController::viewDidLoad() {
    setTitle(QStringLiteral("猜图排行榜"));
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);

    // The panel is built before the list, which is why it has to be raised once the list exists.
    m_myRankingView = new platform::View(view());
    m_myRankingView->setBackgroundColor(Qt::white);
    platform::setAlpha(m_myRankingView, 0); // until the own place is known
    m_rankingLabel =
        shell::label({.parent = m_myRankingView, .colour = palette::Theme, .alignment = Qt::AlignCenter});
    m_avatarImage = new platform::ImageView(m_myRankingView);
    styleAvatar(m_avatarImage);
    m_nameLabel = shell::label({.parent = m_myRankingView, .colour = palette::TextDark});
    m_guessPassLabel = shell::label({.parent = m_myRankingView,
                                     .colour = palette::Muted,
                                     .alignment = Qt::AlignRight | Qt::AlignVCenter});
    m_collectionView = new LMRGuessLeaderboardCollectionView(view());
    // The list runs under the panel, which shows nothing to tap: a drag that
    // starts on it moves the list (a pull after a failure asks again).
    m_myRankingView->raise();
    m_myRankingView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Set once: a pull that spins adds its room to this inset while it runs.
    // At rest the first row stands below the panel.
    m_collectionView->setContentInset(LMRGuessLeaderboardCollectionView::kInset +
                                      QMarginsF(0, kPanelHeight, 0, 0));
    // Scrolls to the topmost offset that the new inset allows.
    m_collectionView->setContentOffset(m_collectionView->minimumContentOffset());
    layoutViews();
    // m_failure shows load failures over the list and lends it a pull that loads again.
    m_failure.watch(m_collectionView);
    m_failure.lendPull(
        m_collectionView, [this] { loadLeaderboard(); }, palette::RefreshTint);
    loadLeaderboard();
}

void LMRGuessLeaderboardViewController::loadLeaderboard() {
    // Puts the notice into its loading state before the request goes out.
    m_failure.loading();
    QPointer<LMRGuessLeaderboardViewController> self = this;
    game::LMRGameRequests::guessLeaderboard(
        this,
        [self](const game::GuessLeaderboard& board) {
            // The answer can arrive after the screen is gone; the QPointer catches that.
            if (!self) return;
            // Without an entry of their own the visitor is not ranked:
            // the panel shows "未上榜", no name and no day.
            self->showMyRankingView(board.mine);
            // The list gets the ranking as the server sent it.
            self->m_collectionView->loadLeaderboard(board.rank);
            // Clears the notice only after both the panel and the list are filled.
            self->m_failure.answered();
        },
        [self](const requests::Error& error) {
            // The error goes to the notice, which then allows a pull to retry.
            if (self) self->m_failure.failed(error);
        });
}

void LMRGuessLeaderboardViewController::viewDidLayoutSubviews() {
    layoutViews();
}

void LMRGuessLeaderboardViewController::layoutViews() {
    // Before viewDidLoad none of the views exist.
    if (!m_myRankingView) return;
    const QRect r = view()->rect();
    // Panel across the top at full width; the list takes the whole view under it.
    platform::setFrame(m_myRankingView, QRect(0, 0, r.width(), kPanelHeight));
    layoutRow(QSize(r.width(), kPanelHeight), m_rankingLabel, m_avatarImage, m_nameLabel, m_guessPassLabel);
    m_collectionView->setGeometry(r);
}

void LMRGuessLeaderboardViewController::showMyRankingView(const game::LMRGuessLeaderboardModel& mine) {
    // Place 0 means not ranked and shows "未上榜"; place 3 shows "3".
    m_rankingLabel->setText(mine.ranking != 0 ? QString::number(mine.ranking) : QStringLiteral("未上榜"));
    m_avatarImage->setImageWithURL(QUrl(mine.avatar));
    m_nameLabel->setText(mine.nickName);
    m_guessPassLabel->setText(QStringLiteral("%1天").arg(mine.guessPass));
    QPointer<platform::View> panel = m_myRankingView;
    // Fades the panel in over 500 ms; after the first success its alpha is already 1. The QPointer
    // guards against a panel deleted before the block runs.
    platform::ViewAnimation::animate(
        500,
        [panel] {
            if (panel) platform::setAlpha(panel, 1);
        },
        {}, animationContext());
}
