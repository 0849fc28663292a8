/*
 * Shows the signed-in painter's own paintings as a two-column grid of square cards. The grid's
 * ListHost, m_rows, owns paging, the cache under KeyUserOriginalList, the refresh control and the
 * footer. The grid reads its counts and rows from m_rows and reloads when a page lands. Each card
 * lays out a cover picture, a shading band at its foot, a month-day date and a like count. The
 * like count follows the reaction store for the card's pid. The helpers in originals supply the
 * date text, the card side and the paging settings, and the album list in the painter screen also
 * uses those paging settings.
 */
#include "LMROriginalSingleCollectionView.h"

#include "OriginalLikes.h"
#include "OriginalsRequests.h"
#include "core/LMRConstant.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

#include <QDateTime>
#include <QLinearGradient>
#include <QPainter>

using Outcome = shell::ListPaging::Outcome;

namespace originals {

// Converted in the device's local time, which is Qt's default for fromSecsSinceEpoch. The result
// keeps only the month and the day, each as two digits.
QString dateMonthDay(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("MM-dd"));
}

// Screen width less 30 for the section's two 15-point side insets and 12 for the gap between the
// columns, then halved. A 375-wide screen gives (375 − 42) / 2 = 166.5.
double worksCardSide() {
    return (platform::Screen::width() - 30 - 12) / 2.0;
}

shell::PagedList<LMRUserOriginalModel>::Settings worksPaging(const QString& cacheKey,
                                                             shell::ListPaging::Status initial) {
    // Refused pages count as failures, and each row's pid is handed over as the paging key. The
    // initial status and the cache key pass straight through.
    shell::PagedList<LMRUserOriginalModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::Fails;
    settings.initial = initial;
    settings.cacheKey = cacheKey;
    settings.pagingKeys = shell::ListPaging::keysOf(&LMRUserOriginalModel::pid);
    return settings;
}

} // namespace originals

namespace {
// A dark shading rising from the foot of a picture, under its captions.
class Shading : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The gradient runs down the widget's own height, from fully transparent at the top to the
        // foot shade at the bottom.
        QLinearGradient g(0, 0, 0, height());
        g.setColorAt(0, Qt::transparent);
        g.setColorAt(1, palette::CoverFootShade);
        p.fillRect(rect(), g);
    }
};
} // namespace

// ------------------------------------------------------------ card

LMROriginalSingleCollectionViewCell::LMROriginalSingleCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    contentView()->setBackgroundColor(Qt::transparent);
    contentView()->setCornerRadius(5);
    // Clipping to the rounded content view makes its 5-point corners cut the cover image as well.
    contentView()->setClipsToBounds(true);
    coverImage = new platform::ImageView(contentView());
    coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    coverImage->setBackgroundColor(palette::Placeholder);
    paintingGradient = new Shading(contentView());
    // The shading lets presses through, so taps on the lower part of the picture still reach the
    // cell.
    paintingGradient->setAttribute(Qt::WA_TransparentForMouseEvents);
    dateLable = new platform::Label(contentView());
    dateLable->setTextColor(Qt::white);
    dateLable->setFont(palette::systemFont(palette::TextSize::Caption));
    likedView = new platform::View(contentView());
    likedView->setBackgroundColor(Qt::transparent);
    likedImageView = new platform::ImageView(likedView);
    likedImageView->setImage(platform::Images::named(QStringLiteral("liked-red-small")));
    likedCountLabel = new platform::Label(likedView);
    likedCountLabel->setTextColor(Qt::white);
    likedCountLabel->setFont(palette::systemFont(palette::TextSize::Caption));
    likedCountLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The key is given as a lambda over m_pid rather than as a fixed id. The handler rewrites the
    // count label from the store's count through countText.
    reactions::Store::shared().watch<core::PaintingKind>(
        this, [this] { return m_pid; },
        [this](const reactions::State& like) { likedCountLabel->setText(originals::countText(like.count)); });
}

void LMROriginalSingleCollectionViewCell::showPainting(const LMRUserOriginalModel& painting,
                                                       const QString& date, double coverHeight,
                                                       double gradientHeight) {
    // The heights are stored first because layoutContent, called at the end, places every subview
    // from them.
    coverImageConstraintHeight = coverHeight;
    paintingGradientConstraintHeight = gradientHeight;
    coverImage->setImageWithURL(QUrl(painting.picture));
    dateLable->setText(date);
    m_pid = painting.pid;
    // The count as sent, unless the store knows the painting.
    const auto known = reactions::Store::shared().state(painting.pid);
    // If the store holds state for this painting, the store's count is shown. Otherwise the
    // model's raw like count gets a plus sign, so 12 becomes "+12".
    likedCountLabel->setText(known ? originals::countText(known->count)
                                   : QStringLiteral("+%1").arg(painting.like));
    layoutContent();
}

void LMROriginalSingleCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    // Every position depends on the content view's width, so each resize lays the subviews out
    // again.
    layoutContent();
}

void LMROriginalSingleCollectionViewCell::layoutContent() {
    // Worked example with a 166-point card, cover 166 and shade 83. The shading spans y 83–166,
    // and the date sits at y 142 in the left half from x 8. The like view spans x 83–158, with its
    // count right-aligned in the first 57 points and the 14-point heart at x 61. int() truncates
    // the heights, so 166.5 becomes 166.
    const int w = contentView()->width();
    const int cover = int(coverImageConstraintHeight);
    const int shade = int(paintingGradientConstraintHeight);
    coverImage->setGeometry(0, 0, w, cover);
    paintingGradient->setGeometry(0, cover - shade, w, shade);
    dateLable->setGeometry(8, cover - 24, w / 2, 18);
    likedView->setGeometry(w / 2, cover - 24, w / 2 - 8, 18);
    likedCountLabel->setGeometry(0, 0, likedView->width() - 18, 18);
    likedImageView->setGeometry(likedView->width() - 14, 2, 14, 14);
}

LMROriginalSingleCollectionViewFlowLayout::LMROriginalSingleCollectionViewFlowLayout() {
    // Items are s × s with 12 between lines and columns. With the 15-point side insets, 15 + s +
    // 12 + s + 15 equals the screen width, so exactly two cards fit on each line.
    const double s = originals::worksCardSide();
    setItemSize(QSizeF(s, s));
    setMinimumLineSpacing(12);
    setMinimumInteritemSpacing(12);
    setFooterReferenceSize(QSizeF(platform::Screen::width(), 50));
}

// ------------------------------------------------------------ grid

LMROriginalSingleCollectionView::LMROriginalSingleCollectionView(QWidget* parent)
    : platform::CollectionView(new LMROriginalSingleCollectionViewFlowLayout, parent),
      m_rows(originals::worksPaging(QString::fromLatin1(LMRConstant::KeyUserOriginalList)),
             {.refreshControl = true,
              .refreshTint = palette::RefreshTint,
              .footerRuns = shell::ListHostBase::FooterRuns::WhileLoadingMore}) {
    setBackgroundColor(Qt::transparent);
    setAlwaysBounceVertical(true);
    registerCell<LMROriginalSingleCollectionViewCell>(QString::fromLatin1(kCellIdentifier));
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      QString::fromLatin1(kFooterIdentifier));
    setDataSource(this);
    setDelegate(this);
    // The request lambda ignores the more flag and always calls worksPage. Only an Outcome::Page
    // result reloads the grid and updates the empty state; every other outcome leaves the screen
    // as it is.
    m_rows.attach(this, {.request = [](bool) { return originals::worksPage(); },
                         .pageDone =
                             [this](Outcome outcome) {
                                 if (outcome != Outcome::Page) return;
                                 platform::CollectionView::reloadData();
                                 showEmptyState();
                             }});
    // The first page is requested as soon as the grid exists.
    loadPage(false);
}

void LMROriginalSingleCollectionView::fetchPageDataByCache() {
    m_rows.showCache();
    platform::CollectionView::reloadData();
    // On the first call the empty state is left alone, so the label the controller hid stays
    // hidden and the grid stays visible. Every later call syncs both with the cached rows.
    if (!m_isFirstEnter) showEmptyState();
    m_isFirstEnter = false;
}

void LMROriginalSingleCollectionView::loadPage(bool more) {
    // With no row held the next page is the first one.
    m_rows.load(more);
}

void LMROriginalSingleCollectionView::showEmptyState() {
    // With rows present the label is hidden and the grid shown; with no rows it is the other way
    // round. The label pointer is null if it was never set or is already destroyed.
    const bool rows = !m_rows.isEmpty();
    if (m_noOriginalLable) m_noOriginalLable->setHidden(rows);
    setHidden(!rows);
}

int LMROriginalSingleCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return m_rows.count();
}

platform::CollectionViewCell*
LMROriginalSingleCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                        const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMROriginalSingleCollectionViewCell*>(
        dequeueReusableCell(QString::fromLatin1(kCellIdentifier), indexPath));
    // The cover takes the full card side and the shading covers its lower half. An index with no
    // row returns the dequeued cell unfilled.
    const double s = originals::worksCardSide();
    if (const LMRUserOriginalModelPtr item = m_rows.at(indexPath.item))
        cell->showPainting(*item, originals::dateMonthDay(item->createTime), s, s / 2);
    return cell;
}

platform::CollectionReusableView* LMROriginalSingleCollectionView::viewForSupplementaryElement(
    platform::CollectionView*, platform::ElementKind kind, const platform::IndexPath& indexPath) {
    if (kind != platform::ElementKind::Footer) return nullptr;
    auto* footer = dequeueReusableSupplementaryView(kind, QString::fromLatin1(kFooterIdentifier), indexPath);
    // Handing the footer to m_rows lets it show the loading state while a further page loads.
    m_rows.setFooter(footer);
    return footer;
}

std::optional<QMarginsF> LMROriginalSingleCollectionView::insetForSectionAtIndex(platform::CollectionView*,
                                                                                 int) {
    // The 15-point left and right insets are the 30 subtracted in worksCardSide; 8 goes above and
    // below.
    return QMarginsF(15, 8, 15, 8);
}

void LMROriginalSingleCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                               const platform::IndexPath& indexPath) {
    // Selection opens the painting's detail by pid, and only when the index still has a row.
    if (const LMRUserOriginalModelPtr item = m_rows.at(indexPath.item))
        shell::routes::push(this, shell::routes::make(shell::routes::PaintingDetail{item->pid}));
}
