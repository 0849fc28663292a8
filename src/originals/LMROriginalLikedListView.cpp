/*
 * A dimmed popup that lists, inside a rounded white frame, the users who liked one painting, with
 * a spinner until a page arrives. open() builds the popup, sets its painting id and calls show(),
 * then puts it on the caller's window. show() hands the id to the table, and the table's paging
 * host asks originals::likersPage for that id. A page with Outcome::Page reloads the table and
 * emits pageShown, which stops the spinner. Any tap on the list or on the dim area goes to
 * tapClick, which removes the popup once.
 */
#include "LMROriginalLikedListView.h"

#include "OriginalsRecords.h"
#include "OriginalsRequests.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/Function.h"
#include "shell/Palette.h"

#include <QUrl>

// The same string registers the cell class and dequeues it, so the static_cast in
// cellForRowAtIndexPath depends on the two matching.
const QString LMROriginalLikedListTableViewCell::Identifier =
    QStringLiteral("LMROriginalLikedListTableViewCell");

namespace {
// Side of the round avatar in points; the corner radius of half of it, 18, makes it a circle.
constexpr int kLikerAvatar = 36;
// A screen exactly this wide gets the narrower side margin below.
constexpr int kNarrowScreen = 320;
constexpr int kNarrowMargin = 25;
constexpr int kLikedMargin = 40;
// At most seven rows of 46 points (322) are shown before the list scrolls.
constexpr int kListHeight = 46 * 7;
} // namespace

LMROriginalLikedListTableViewCell::LMROriginalLikedListTableViewCell(QWidget* parent)
    : platform::TableViewCell(parent) {
    QWidget* content = contentView();
    avatarImage = new platform::ImageView(content);
    avatarImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    avatarImage->setCornerRadius(kLikerAvatar / 2);
    avatarVIcon = new platform::ImageView(content);
    avatarVIcon->setImage(platform::Images::named(QStringLiteral("comment-painter-badge")));
    // Stays hidden until setModel sees role 1.
    avatarVIcon->hide();
    nickNameLabel = new platform::Label(content);
    nickNameLabel->setTextColor(palette::CommentName);
    nickNameLabel->setFont(palette::systemFont(palette::TextSize::Callout));
    likedImageView = new platform::ImageView(content);
    likedImageView->setContentMode(platform::ImageView::ContentMode::AspectFit);
    likedImageView->setImage(platform::Images::named(QStringLiteral("liked-red-small")));
    timeLabel = new platform::Label(content);
    timeLabel->setTextColor(palette::CommentMeta);
    timeLabel->setFont(palette::systemFont(palette::TextSize::Caption));
    timeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void LMROriginalLikedListTableViewCell::setModel(const LMRMessageListModel& model) {
    // The default avatar image is passed along with the row's URL as the image to use besides it.
    avatarImage->setImageWithURL(QUrl(model.avatar),
                                 platform::Images::named(QString::fromLatin1(originals::kAvatarDefault)));
    nickNameLabel->setText(model.nickname);
    timeLabel->setText(Function::intervalSinceNowWithTimestamp(double(model.timestamp)));
    // Set both ways because cells are reused, so a row without the role hides a badge left by an
    // earlier row.
    avatarVIcon->setVisible(model.role == 1);
}

// Cancels the previous row's avatar load so it cannot land in the reused cell, and hides the badge
// until setModel runs again.
void LMROriginalLikedListTableViewCell::prepareForReuse() {
    avatarImage->cancelImageLoad();
    avatarVIcon->hide();
}

void LMROriginalLikedListTableViewCell::resizeEvent(QResizeEvent* event) {
    platform::TableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    // Centres the avatar in the 46-point row: (46 − 36) / 2 = 5.
    const int top = (int(kRowHeight) - kLikerAvatar) / 2;
    avatarImage->setGeometry(10, top, kLikerAvatar, kLikerAvatar);
    // A 13 × 13 badge over the avatar's lower right corner, at x = 34, y = 29; raise keeps it
    // above the avatar.
    avatarVIcon->setGeometry(10 + kLikerAvatar - 12, top + kLikerAvatar - 12, 13, 13);
    avatarVIcon->raise();
    likedImageView->setGeometry(10 + kLikerAvatar + 8, 16, 14, 14);
    // Starts at x = 74 and takes w − 164 points; on a 375-wide cell that is 211.
    nickNameLabel->setGeometry(10 + kLikerAvatar + 28, 0, w - kLikerAvatar - 28 - 10 - 90, int(kRowHeight));
    // 90 points wide, ending 10 points from the right edge.
    timeLabel->setGeometry(w - 100, 0, 90, int(kRowHeight));
}

namespace {
// Paging rules for the likers: a refused page counts as a failure, and pages are keyed by the
// rows' Id.
shell::PagedList<LMRMessageListModel>::Settings likerPages() {
    shell::PagedList<LMRMessageListModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::Fails;
    settings.pagingKeys = shell::ListPaging::keysOf(&LMRMessageListModel::Id);
    return settings;
}
} // namespace

// The table is its own data source and delegate, and m_rows holds every row it shows.
LMROriginalLikedListTableView::LMROriginalLikedListTableView(QWidget* parent)
    : platform::TableView(Style::Plain, parent), m_rows(likerPages()) {
    setDataSource(this);
    setDelegate(this);
    registerCell<LMROriginalLikedListTableViewCell>(LMROriginalLikedListTableViewCell::Identifier);
    // No separators below the last row.
    setTableFooterView(new QWidget);
    // The request reads m_pid when the page is asked for, so setPid must come before loadPage. The
    // bool is ignored. Only Outcome::Page reloads and emits pageShown; any other outcome leaves
    // the rows and the spinner as they are.
    m_rows.attach(this, {.request = [this](bool) { return originals::likersPage(m_pid); },
                         .pageDone =
                             [this](shell::ListPaging::Outcome outcome) {
                                 if (outcome != shell::ListPaging::Outcome::Page) return;
                                 reloadData();
                                 emit pageShown();
                             }});
}

void LMROriginalLikedListTableView::loadPage(bool more) {
    m_rows.load(more);
}

int LMROriginalLikedListTableView::numberOfRowsInSection(platform::TableView*, int) {
    return m_rows.count();
}

platform::TableViewCell*
LMROriginalLikedListTableView::cellForRowAtIndexPath(platform::TableView*,
                                                     const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMROriginalLikedListTableViewCell*>(
        dequeueReusableCell(LMROriginalLikedListTableViewCell::Identifier));
    // When m_rows has nothing at the row, the cell goes back without setModel and keeps what it
    // showed before.
    if (const auto row = m_rows.at(indexPath.row())) cell->setModel(*row);
    return cell;
}

std::optional<qreal> LMROriginalLikedListTableView::heightForRowAtIndexPath(platform::TableView*,
                                                                            const platform::IndexPath&) {
    // Every row has the cell's fixed height, which the cell's own layout in resizeEvent also
    // assumes.
    return LMROriginalLikedListTableViewCell::kRowHeight;
}

void LMROriginalLikedListTableView::pressEnded(const QPointF& point, bool tap) {
    // The base class handles the press first; only a tap then emits tapped, which the popup
    // connects to tapClick.
    platform::TableView::pressEnded(point, tap);
    if (tap) emit tapped();
}

LMROriginalLikedListView* LMROriginalLikedListView::instanceOriginalLikedListView() {
    // The constructor is private, so this and open are the only ways to build the popup.
    return new LMROriginalLikedListView;
}

LMROriginalLikedListView* LMROriginalLikedListView::open(QWidget* from, const core::PaintingId& pid) {
    auto* popup = instanceOriginalLikedListView();
    // The id is set before show because show copies m_pid to the table and starts the first page.
    popup->setPid(pid);
    popup->show();
    // Without a widget or window, the popup is scheduled for deletion when control returns to the
    // event loop, yet still returned.
    if (from && from->window())
        popup->setParent(from->window());
    else
        popup->deleteLater();
    return popup;
}

LMROriginalLikedListView::LMROriginalLikedListView(QWidget* parent) : AttachableView(true, parent) {
    setBackgroundColor(palette::Dim);
    // 25 on a 320-wide screen, else 40; used for both side margins of the list.
    m_margin = platform::Screen::width() == kNarrowScreen ? kNarrowMargin : kLikedMargin;
    // The list's rounded corners clip its rows.
    m_listFrame = new platform::View(this);
    m_listFrame->setBackgroundColor(Qt::white);
    m_listFrame->setCornerRadius(10);
    m_listFrame->setClipsToBounds(true);
    m_tableView = new LMROriginalLikedListTableView(m_listFrame);
    m_tableView->setBackgroundColor(Qt::white);
    connect(m_tableView, &LMROriginalLikedListTableView::tapped, this, &LMROriginalLikedListView::tapClick);
    // Spins from construction; only pageShown stops it, and then it hides.
    m_activity = new platform::ActivityIndicatorView(platform::ActivityIndicatorView::Style::Gray, this);
    m_activity->setHidesWhenStopped(true);
    m_activity->startAnimating();
    connect(m_tableView, &LMROriginalLikedListTableView::pageShown, m_activity,
            &platform::ActivityIndicatorView::stopAnimating);
    (new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { tapClick(); }, this))
        ->addToView(this);
}

void LMROriginalLikedListView::show() {
    m_tableView->setPid(m_pid);
    // false asks for the first page; each call starts over from it.
    m_tableView->loadPage(false);
}

void LMROriginalLikedListView::tapClick() {
    // Both the table's tapped signal and the gesture can fire for one tap; the flag makes
    // removeFromSuperview run once.
    if (m_closed) return;
    m_closed = true;
    removeFromSuperview();
}

void LMROriginalLikedListView::resizeEvent(QResizeEvent* event) {
    AttachableView::resizeEvent(event);
    // The list is 322 tall unless the view leaves less than 80 points of vertical margin; for
    // height 667 it is 322 with its top at (667 − 322) / 2 = 172.
    const int listHeight = qMin(kListHeight, height() - 2 * kLikedMargin);
    // Width leaves m_margin on each side: 375 − 2 × 40 = 295.
    const QRect list(m_margin, (height() - listHeight) / 2, width() - 2 * m_margin, listHeight);
    m_listFrame->setGeometry(list);
    // The table is a child of the frame, so it sits at the frame's origin and fills it.
    m_tableView->setGeometry(0, 0, list.width(), list.height());
    const QSize spinner = m_activity->sizeHint();
    // The spinner is centred on the list and raised above the frame.
    m_activity->setGeometry(
        QRect(list.center() - QPoint(spinner.width() / 2, spinner.height() / 2), spinner));
    m_activity->raise();
}
