/*
 * The artbook grid: a two-column flow layout sized from the screen width, and a cell showing a
 * cover, a title and an extraction-code button. The list view wires these cells to the album list,
 * with the indicator footer and a search header. The button opens an action sheet whose one action
 * copies the code and opens the link. Once a cover's load has finished, tapping the cover presents
 * it full screen.
 */
#include "LMRBenZiListCollectionView.h"

#include "LMRSearchTagViewController.h"
#include "PanLink.h"
#include "platform/base/Geometry.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "shell/Function.h"
#include "shell/Palette.h"

#include <QPointer>
#include <QResizeEvent>

LMRBenZiCollectionViewFL::LMRBenZiCollectionViewFL() {
    const qreal w = platform::Screen::width();
    // Two columns: the 24 points of two side insets and one spacing are taken off, and half the
    // rest is each column. For example, a width of 390 gives 183 wide and 183 / 7 * 10 + 60 ≈
    // 321.4 high. The extra 60 is the strip under the cover that resizeEvent fills with the title
    // and button.
    const qreal item = (w - 24) * 0.5;
    setItemSize(QSizeF(item, item / 7 * 10 + 60));
    setHeaderReferenceSize(QSizeF(w, 44));
    setFooterReferenceSize(QSizeF(w, 50));
    setMinimumLineSpacing(8);
    setMinimumInteritemSpacing(8);
}

LMRBenZiCollectionViewCell::LMRBenZiCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent), m_coverImage(new platform::ImageView(contentView())),
      m_titleLabel(new platform::Label(contentView())),
      m_downloadButton(new platform::Button(contentView())) {
    m_coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_coverImage->setBackgroundColor(palette::SearchField);
    m_titleLabel->setNumberOfLines(1);
    m_downloadButton->setTitle(QStringLiteral("提取码"), platform::ControlState::Normal);
    m_downloadButton->setTitleColor(palette::Theme, platform::ControlState::Normal);
    connect(m_downloadButton, &QAbstractButton::clicked, this, [this] { downloadTap(); });
}

void LMRBenZiCollectionViewCell::setModel(const LMRSearchResultListModelPtr& model) {
    m_model = model;
    if (!model) return;
    m_titleLabel->setText(model->title);
    // The cover is cleared before the new load so a reused cell does not show the previous album's
    // cover meanwhile.
    m_coverImage->setImage({});
    QPointer<LMRBenZiCollectionViewCell> self(this);
    // value(0) avoids indexing an empty imagesArray.
    m_coverImage->setImageWithURL(QUrl(model->imagesArray.value(0)), {}, {},
                                  [self](const QImage&, const platform::ImageLoadError&, const QUrl&) {
                                      // The callback ignores its arguments, so the tap is added
                                      // after any finished load, whether it succeeded or failed.
                                      // m_coverTap keeps a reused cell from stacking a second
                                      // recognizer.
                                      if (!self || self->m_coverTap) return;
                                      self->m_coverTap = new platform::TapGestureRecognizer(
                                          [self](platform::GestureRecognizer*) {
                                              if (self) self->coverViewTap();
                                          },
                                          self->m_coverImage);
                                      self->m_coverTap->addToView(self->m_coverImage);
                                  });
}

QString LMRBenZiCollectionViewCell::extractionCodeTitle(const LMRSearchResultListModel& model) {
    // When cp is empty only the code is shown; otherwise the code is on the first line and cp on
    // the second.
    if (Function::empty(model.cp)) return QStringLiteral("提取码：%1").arg(model.panPw);
    return QStringLiteral("提取码：%1\n%2").arg(model.panPw, model.cp);
}

void LMRBenZiCollectionViewCell::downloadTap() {
    if (!m_model) return;
    QPointer<LMRBenZiCollectionViewCell> self(this);
    auto* sheet = platform::AlertController::actionSheet(
        extractionCodeTitle(*m_model), QStringLiteral("取消"), QString(),
        {QStringLiteral("复制提取码并跳转")}, [self](int index) {
            // Index 0 is the sheet's only action; cancelling does nothing.
            if (self && index == 0) self->copyCodeAndOpenLink();
        });
    sheet->show(this);
}

// The image is ignored: this takes the same path as the code button.
void LMRBenZiCollectionViewCell::tapDownload(const QImage&) {
    downloadTap();
}

void LMRBenZiCollectionViewCell::copyCodeAndOpenLink() {
    if (m_model) pictures::copyCodeAndOpenLink(m_model->pan, m_model->panPw, window());
}

void LMRBenZiCollectionViewCell::coverViewTap() {
    auto* owner = platform::ViewController::viewControllerOf(this);
    // The viewer is presented from the owning controller, so a cell without one, or whose
    // controller has no window, does nothing.
    if (!owner || !owner->window()) return;
    auto* viewer = new KVLImageViewController(m_coverImage->image());
    viewer->setDelagate(this);
    viewer->presentFromImageView(owner, m_coverImage);
}

void LMRBenZiCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const QRect r = contentView()->rect();
    // The cover takes all but the bottom 60 points, with the title at 4–28 below it and the button
    // at 30–56.
    const int coverHeight = r.height() - 60;
    m_coverImage->setGeometry(0, 0, r.width(), coverHeight);
    m_titleLabel->setGeometry(4, coverHeight + 4, r.width() - 8, 24);
    m_downloadButton->setGeometry(4, coverHeight + 30, r.width() - 8, 26);
}

namespace {
pictures::AlbumListView::Look artbookLook() {
    pictures::AlbumListView::Look look;
    look.cellIdentifier = LMRBenZiCollectionViewCell::ReuseIdentifier;
    // The indicator footer and a header for the search bar; pull-to-refresh stays off.
    look.footer = pictures::AlbumListView::Footer::Indicator;
    look.footerIdentifier = QStringLiteral("benZiLoadingFooter");
    look.headerIdentifier = QStringLiteral("benZiLoadingHeader");
    return look;
}
} // namespace

LMRBenZiListCollectionView::LMRBenZiListCollectionView(QWidget* parent)
    : LMRSearchResultListCollectionView(artbookLook(), new LMRBenZiCollectionViewFL, true, parent) {
    registerCell<LMRBenZiCollectionViewCell>(LMRBenZiCollectionViewCell::ReuseIdentifier);
    // The 8-point side insets, together with the layout's 8-point spacing, make up the 24 that
    // LMRBenZiCollectionViewFL subtracts from the width.
    setContentInset(QMarginsF(8, 0, 8, 8));
    setContentOffset(QPointF(-8, 0));
}

platform::CollectionViewCell*
LMRBenZiListCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                   const platform::IndexPath& indexPath) {
    // The static_cast holds because this identifier is registered to LMRBenZiCollectionViewCell in
    // the constructor.
    auto* cell = static_cast<LMRBenZiCollectionViewCell*>(
        dequeueReusableCell(LMRBenZiCollectionViewCell::ReuseIdentifier, indexPath));
    cell->setModel(albumAt(indexPath.item));
    return cell;
}

void LMRBenZiListCollectionView::configureSearchScreen(LMRSearchTagViewController* screen) {
    // The artbook flag is set before the base class configures the rest of the screen.
    screen->setBenzi(true);
    LMRSearchResultListCollectionView::configureSearchScreen(screen);
}
