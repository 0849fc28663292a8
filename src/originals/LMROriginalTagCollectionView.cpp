/*
 * Lists the server's hot tags in two columns of half-width cells under a search bar. Picking a
 * tag, or sending a search, opens a screen with that tag's paintings. loadPage fetches the whole
 * tag list in one request, guarded by m_status, and reports the outcome to m_failure, the footer
 * and a reload. The search bar is a child of the grid that the header view takes in. Keyboard
 * notifications decide whether a tap only closes the keyboard. Tags are shown and searched framed
 * as "#tag#".
 */
#include "LMROriginalTagCollectionView.h"

#include "LMROriginalTagSearchViewController.h"
#include "OriginalsRequests.h"
#include "platform/base/Geometry.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "shell/ListHost.h"
#include "shell/Palette.h"
#include "shell/PictureSearchBar.h"
#include "shell/Routes.h"

namespace {
// Each column has its own reuse identifier, so each keeps its own cell type and text colour.
constexpr char kTagLeftCell[] = "LMROriginalTagCollectionViewCell";
constexpr char kTagRightCell[] = "LMROriginalTagCollectionViewRightCell";
constexpr char kTagHeader[] = "Header";

// Wraps the tag in hash marks, so "cat" becomes "#cat#". The same form is shown in the cells and
// passed on as the search keyword.
QString framedTag(const QString& tag) {
    return QStringLiteral("#%1#").arg(tag);
}
} // namespace

LMROriginalTagCollectionViewCell::LMROriginalTagCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    contentView()->setBackgroundColor(Qt::white);
    tagLabel = new platform::Label(contentView());
    tagLabel->setTextColor(palette::Theme);
    tagLabel->setFont(palette::systemFont(palette::TextSize::Callout));
    tagLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void LMROriginalTagCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    // The label is inset 15 at the left and 5 at the right, top and bottom of the cell.
    tagLabel->setGeometry(15, 5, width() - 20, height() - 10);
}

LMROriginalTagCollectionViewRightCell::LMROriginalTagCollectionViewRightCell(QWidget* parent)
    : LMROriginalTagCollectionViewCell(parent) {
    // Differs from the left cell only in its text colour.
    tagLabel->setTextColor(palette::TextDark);
}

LMROriginalTagCollectionFlowLayout::LMROriginalTagCollectionFlowLayout() {
    const double w = platform::Screen::width();
    // Half-width items with zero spacing put exactly two tags on each 54-point row.
    setItemSize(QSizeF(w / 2, 54));
    setHeaderReferenceSize(QSizeF(w, 49));
    setFooterReferenceSize(QSizeF(w, 50));
    setMinimumLineSpacing(0);
    setMinimumInteritemSpacing(0);
}

LMROriginalTagCollectionView::LMROriginalTagCollectionView(QWidget* parent)
    : platform::CollectionView(new LMROriginalTagCollectionFlowLayout, parent) {
    setDataSource(this);
    setDelegate(this);
    setBackgroundColor(Qt::transparent);
    setAlwaysBounceVertical(true);
    registerCell<LMROriginalTagCollectionViewCell>(QString::fromLatin1(kTagLeftCell));
    registerCell<LMROriginalTagCollectionViewRightCell>(QString::fromLatin1(kTagRightCell));
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(
        platform::ElementKind::Footer, LMRLoadingFooterCollectionReusableView::Identifier);
    registerSupplementaryView<platform::CollectionReusableView>(platform::ElementKind::Header,
                                                                QString::fromLatin1(kTagHeader));
    // The bar is created here as the grid's child and handed to the header view whenever the
    // header is requested.
    m_searchBar = new PictureSearchBar(this);
    m_searchBar->setGeometry(8, 0, platform::Screen::width() - 16, PictureSearchBar::kHeight);
    m_searchBar->setSearchButtonHandler([this] { searchBarSearchButtonClicked(); });
    m_failure.watch(this);
    // The failure notice keeps its line only while no tags are held, and its pull-to-refresh
    // reloads the tags.
    m_failure.keepLine([this] { return m_tags.isEmpty(); });
    m_failure.lendPull(
        this, [this] { loadPage(); }, palette::RefreshTint);
    loadPage();
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, platform::Keyboard::WillShowNotification,
                       [this](const platform::Notification&) { m_tapEndsEditing = true; });
    center.addObserver(this, platform::Keyboard::WillHideNotification,
                       [this](const platform::Notification&) { m_tapEndsEditing = false; });
}

void LMROriginalTagCollectionView::loadPage() {
    // While a request is running, further calls do nothing, so a pull-to-refresh cannot start a
    // second request alongside it.
    if (m_status == shell::ListPaging::Loading) return;
    m_status = shell::ListPaging::Loading;
    m_failure.loading();
    originals::loadHotTopics(
        this,
        [this](const QStringList& tags, bool none) {
            // A reply of "none" empties the list and sets noMore. Otherwise the new tags replace
            // those held rather than being appended.
            if (none) {
                m_tags.clear();
                m_noMore = true;
            } else {
                m_tags = tags;
            }
            m_status = shell::ListPaging::Idle;
            platform::CollectionView::reloadData();
            m_failure.answered();
        },
        [this](const requests::Error& error) {
            // The tags held stay.
            m_status = shell::ListPaging::Failed;
            // A failure keeps the held tags, so the grid still shows the last list above the
            // footer's failed state.
            platform::CollectionView::reloadData();
            showFooterState();
            m_failure.failed(error);
        });
}

int LMROriginalTagCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return int(m_tags.size());
}

platform::CollectionViewCell*
LMROriginalTagCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                     const platform::IndexPath& indexPath) {
    // Even items go to the left column and odd items to the right, so item 3 gets a right cell.
    const bool left = indexPath.item % 2 == 0;
    auto* cell = static_cast<LMROriginalTagCollectionViewCell*>(
        dequeueReusableCell(QString::fromLatin1(left ? kTagLeftCell : kTagRightCell), indexPath));
    // QStringList::value gives an empty string for an index past the end, which shows as "##".
    cell->tagLabel->setText(framedTag(m_tags.value(indexPath.item)));
    return cell;
}

platform::CollectionReusableView* LMROriginalTagCollectionView::viewForSupplementaryElement(
    platform::CollectionView*, platform::ElementKind kind, const platform::IndexPath& indexPath) {
    // Any kind other than the header is treated as the footer. Its state is set from m_status each
    // time it is dequeued.
    if (kind == platform::ElementKind::Header)
        return headerWithSearchBar(this, QString::fromLatin1(kTagHeader), indexPath, m_searchBar);
    m_footerView = qobject_cast<LMRLoadingFooterCollectionReusableView*>(dequeueReusableSupplementaryView(
        kind, LMRLoadingFooterCollectionReusableView::Identifier, indexPath));
    showFooterState();
    return m_footerView;
}

void LMROriginalTagCollectionView::showFooterState() {
    // The QPointer is null before any footer has been dequeued and after the footer is destroyed.
    if (m_footerView) m_footerView->showListState(shell::footerStateUntilAnswered(m_status));
}

void LMROriginalTagCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                            const platform::IndexPath& indexPath) {
    // An index past the tags held does nothing.
    if (indexPath.item < m_tags.size()) openTag(m_tags.at(indexPath.item));
}

void LMROriginalTagCollectionView::openTag(const QString& tag) {
    auto* screen = new LMROriginalTagSearchViewController;
    screen->setKeyword(framedTag(tag));
    shell::routes::push(this, screen);
}

void LMROriginalTagCollectionView::searchBarSearchButtonClicked() {
    m_searchBar->endEditing();
    // Editing ends before the push. The text is used as typed, so an empty field opens "##".
    openTag(m_searchBar->text());
}

void LMROriginalTagCollectionView::scrollViewDidScroll(platform::ScrollView*) {
    // Scrolling closes the keyboard.
    if (m_searchBar->isEditing()) m_searchBar->endEditing();
}

void LMROriginalTagCollectionView::layoutSubviews() {
    platform::CollectionView::layoutSubviews();
    // While m_firstLayout is set, every layout pins the vertical offset at 44, which keeps the
    // search bar above the visible top. The tags screen clears the flag once it has appeared.
    if (m_firstLayout) setContentOffset(QPointF(contentOffset().x(), 44));
}

void LMROriginalTagCollectionView::pressEnded(const QPointF& point, bool tap) {
    // With the keyboard up, a tap ends editing and stops there, so it does not also select the tag
    // beneath it. Every other press goes to the base class.
    if (tap && m_tapEndsEditing) {
        m_searchBar->endEditing();
        return;
    }
    platform::CollectionView::pressEnded(point, tap);
}
