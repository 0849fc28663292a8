/*
 * Builds the "我的画作" screen: two tab buttons above a paintings grid and an album list that share
 * one rectangle, with the empty-state label laid over both. Only one list shows at a time, and
 * toggleType swaps the lists and the tab colours. Once given the label, the paintings grid drives
 * its visibility. The album list is a column of rows, each holding a sub grid, and pages through
 * its own ListHost cached under KeyUserOriginalMoreList. Both lists ask for pages through
 * worksPage.
 */
#include "LMRPainterOriginalViewController.h"

#include "LMROriginalMoreSubCollectionView.h"
#include "LMROriginalSingleCollectionView.h"
#include "OriginalsRequests.h"
#include "core/LMRConstant.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

using Outcome = shell::ListPaging::Outcome;

namespace {
// Side of each row's square cover image, also used as the width of the date and like captions
// under it.
constexpr int kVoucher = 66;
} // namespace

// ------------------------------------------------------------ album row

LMROriginalMoreCollectionViewCell::LMROriginalMoreCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    contentView()->setBackgroundColor(Qt::transparent);
    paintVoucherImage = new platform::ImageView(contentView());
    paintVoucherImage->setBackgroundColor(palette::Placeholder);
    paintVoucherImage->setCornerRadius(5);
    dateLabel = new platform::Label(contentView());
    dateLabel->setFont(palette::systemFont(palette::TextSize::Caption));
    dateLabel->setTextColor(palette::Muted);
    likedView = new platform::View(contentView());
    likedImageView = new platform::ImageView(likedView);
    likedImageView->setImage(platform::Images::named(QStringLiteral("liked-gray-small")));
    likedCountLabel = new platform::Label(likedView);
    likedCountLabel->setFont(palette::systemFont(palette::TextSize::Caption));
    likedCountLabel->setTextColor(palette::Muted);
    originalMoreSubCollectionView = new LMROriginalMoreSubCollectionView(contentView());
}

void LMROriginalMoreCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const double t = originals::albumRowTileSide();
    // The sub grid is a square of three tiles plus 8: with t = 100 it is 308 × 308. It is placed
    // 91 from the left (15 + 66 + 10).
    const int grid = int(3 * t + 8);
    paintVoucherImage->setGeometry(15, 8, kVoucher, kVoucher);
    // The date sits 6 below the 66-point cover, at y 80, and the likes at y 98, both in the
    // cover's column.
    dateLabel->setGeometry(15, 8 + kVoucher + 6, kVoucher, 16);
    likedView->setGeometry(15, 8 + kVoucher + 24, kVoucher, 16);
    likedImageView->setGeometry(0, 1, 14, 14);
    likedCountLabel->setGeometry(18, 0, kVoucher - 18, 16);
    originalMoreSubCollectionView->setGeometry(15 + kVoucher + 10, 8, grid, grid);
}

LMROriginalMoreCollectionViewFlowLayout::LMROriginalMoreCollectionViewFlowLayout() {
    // Zero spacing is used because sizeForItemAtIndexPath sets the row heights. The footer is 50
    // tall.
    setMinimumLineSpacing(0);
    setMinimumInteritemSpacing(0);
    setFooterReferenceSize(QSizeF(platform::Screen::width(), 50));
}

// ------------------------------------------------------------ albums list

LMROriginalMoreCollectionView::LMROriginalMoreCollectionView(QWidget* parent)
    : platform::CollectionView(new LMROriginalMoreCollectionViewFlowLayout, parent),
      m_rows(originals::worksPaging(QString::fromLatin1(LMRConstant::KeyUserOriginalMoreList)),
             {.refreshControl = true, .refreshTint = palette::RefreshTint, .fullPage = kFullPage}) {
    setBackgroundColor(Qt::transparent);
    setAlwaysBounceVertical(true);
    registerCell<LMROriginalMoreCollectionViewCell>(QString::fromLatin1(kCellIdentifier));
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(platform::ElementKind::Footer,
                                                                      QString::fromLatin1(kFooterIdentifier));
    setDataSource(this);
    setDelegate(this);
    m_rows.attach(this, {.request = [](bool) { return originals::worksPage(); },
                         .pageDone = [this](Outcome) { platform::CollectionView::reloadData(); }});
}

void LMROriginalMoreCollectionView::fetchPageDataByCache() {
    // Shows the cached rows and reloads, with no empty-state handling.
    m_rows.showCache();
    platform::CollectionView::reloadData();
}

void LMROriginalMoreCollectionView::loadPage(bool more) {
    m_rows.load(more);
}

int LMROriginalMoreCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return kRows;
}

platform::CollectionViewCell*
LMROriginalMoreCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                      const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMROriginalMoreCollectionViewCell*>(
        dequeueReusableCell(QString::fromLatin1(kCellIdentifier), indexPath));
    // Each dequeued row has its sub grid reloaded.
    cell->originalMoreSubCollectionView->reloadData();
    return cell;
}

platform::CollectionReusableView* LMROriginalMoreCollectionView::viewForSupplementaryElement(
    platform::CollectionView*, platform::ElementKind kind, const platform::IndexPath& indexPath) {
    if (kind != platform::ElementKind::Footer) return nullptr;
    auto* footer = dequeueReusableSupplementaryView(kind, QString::fromLatin1(kFooterIdentifier), indexPath);
    m_rows.setFooter(footer);
    return footer;
}

std::optional<QSizeF> LMROriginalMoreCollectionView::sizeForItemAtIndexPath(platform::CollectionView*,
                                                                            const platform::IndexPath&) {
    // Row height is the sub grid's 3t + 8 plus the 8 above it, so the grid ends at the row's foot.
    // t = 100 gives a 316-point row.
    return QSizeF(platform::Screen::width(), 3 * originals::albumRowTileSide() + 16);
}

void LMROriginalMoreCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                             const platform::IndexPath&) {
    shell::routes::push(this, shell::routes::make(shell::routes::PaintingDetail{}));
}

// ------------------------------------------------------------ screen

LMRPainterOriginalViewController::LMRPainterOriginalViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRPainterOriginalViewController::viewDidLoad() {
    setTitle(QStringLiteral("我的画作"));
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
    // autoFillBackground is what makes the palette's Window colour paint the view.
    view()->setAutoFillBackground(true);
    QPalette p = view()->palette();
    p.setColor(QPalette::Window, palette::ListBackground);
    view()->setPalette(p);

    m_paintingBtn = new platform::Button(view());
    m_paintingBtn->setTitle(QStringLiteral("画作"));
    m_albumBtn = new platform::Button(view());
    m_albumBtn->setTitle(QStringLiteral("画集"));
    for (platform::Button* button : {m_paintingBtn, m_albumBtn}) {
        button->setBackgroundColor(Qt::white);
        button->setFont(palette::systemFont(palette::TextSize::Callout));
    }
    connect(m_paintingBtn, &platform::Button::clicked, this, [this] { paintingTap(); });
    connect(m_albumBtn, &platform::Button::clicked, this, [this] { albumTap(); });

    m_noOriginalLable = new platform::Label(view());
    m_noOriginalLable->setAlignment(Qt::AlignCenter);
    m_noOriginalLable->setTextColor(palette::Muted);
    m_noOriginalLable->setFont(palette::systemFont(palette::TextSize::Callout));
    m_noOriginalLable->setText(QString::fromUtf8(kNoPaintings));
    // Until the first reply says whether there are paintings.
    m_noOriginalLable->hide();

    m_single = new LMROriginalSingleCollectionView(view());
    // The grid shows and hides this label according to its rows. The controller only changes its
    // text.
    m_single->setNoOriginalLable(m_noOriginalLable);
    m_more = new LMROriginalMoreCollectionView(view());
    // The album list starts hidden, with the paintings tab coloured as active.
    m_more->hide();
    m_paintingBtn->setTitleColor(palette::Theme);
    m_albumBtn->setTitleColor(palette::ThemeFaded);
    // Called directly so the children are placed before the first layout pass.
    viewDidLayoutSubviews();
}

void LMRPainterOriginalViewController::viewDidLayoutSubviews() {
    // Layout can run before viewDidLoad has created the children, and the grid pointer guards
    // against that.
    if (!m_single) return;
    const QRect r = view()->rect();
    m_paintingBtn->setGeometry(0, 0, r.width() / 2, kTabHeight);
    // The album button takes the remainder, so a width of 375 gives 187 and 188 with no gap.
    m_albumBtn->setGeometry(r.width() / 2, 0, r.width() - r.width() / 2, kTabHeight);
    const QRect lists(0, kTabHeight, r.width(), r.height() - kTabHeight);
    m_single->setGeometry(lists);
    m_more->setGeometry(lists);
    m_noOriginalLable->setGeometry(lists);
}

void LMRPainterOriginalViewController::viewWillAppear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // Each appearance shows the cached paintings again. The first call leaves the empty label
    // hidden, as fetchPageDataByCache skips the empty state then.
    if (m_single) m_single->fetchPageDataByCache();
}

void LMRPainterOriginalViewController::toggleType(int type) {
    // Only 0 (paintings) and 1 (albums) are accepted, and nothing happens before viewDidLoad.
    if ((type != 0 && type != 1) || !m_single) return;
    const bool paintings = type == 0;
    m_noOriginalLable->setText(QString::fromUtf8(paintings ? kNoPaintings : kNoAlbums));
    m_paintingBtn->setTitleColor(paintings ? palette::Theme : palette::ThemeFaded);
    m_albumBtn->setTitleColor(paintings ? palette::ThemeFaded : palette::Theme);
    // The list shown is reloaded from the rows it already holds; no new page is requested.
    if (paintings) {
        m_more->hide();
        m_single->show();
        m_single->reloadData();
    } else {
        m_single->hide();
        m_more->show();
        m_more->reloadData();
    }
}
