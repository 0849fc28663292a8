#include "LMRSearchResultListCollectionView.h"

#include "platform/Geometry.h"
#include "platform/ImageView.h"
#include "platform/Label.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/ScreenRegistry.h"

#include <QResizeEvent>

LMRSearchResultListFlowLayout::LMRSearchResultListFlowLayout() {
    const qreal w = platform::Screen::width();
    setItemSize(QSizeF(w - 10, 140));
    setHeaderReferenceSize(QSizeF(w, 44));
    setFooterReferenceSize(QSizeF(w, 50));
    setMinimumLineSpacing(10);
}

LMRSearchResultListCollectionViewCell::LMRSearchResultListCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent), m_coverImage(new platform::ImageView(contentView())),
      m_titleLabel(new platform::Label(contentView())) {
    m_coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_coverImage->setBackgroundColor(palette::SearchField);
    m_titleLabel->setTextColor(Qt::white);
    m_titleLabel->setAutoFillBackground(true);
    QPalette shade = m_titleLabel->palette();
    shade.setColor(QPalette::Window, palette::CaptionShade);
    m_titleLabel->setPalette(shade);
    m_titleLabel->setIndent(8);
}

void LMRSearchResultListCollectionViewCell::setSearchModel(const LMRSearchResultListModelPtr& model) {
    m_searchModel = model;
    if (!model) return;
    m_titleLabel->setText(model->title);
    m_coverImage->setImage({});
    m_coverImage->setImageWithURL(QUrl(Function::cutPhotoWithURL(model->imagesArray.value(0), 0)));
}

void LMRSearchResultListCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const QRect r = contentView()->rect();
    m_coverImage->setGeometry(r);
    m_titleLabel->setGeometry(0, r.height() - 32, r.width(), 32);
}

LMRSearchResultListCollectionView::LMRSearchResultListCollectionView(QWidget* parent)
    : AlbumListCollectionView(new LMRSearchResultListFlowLayout, QStringLiteral("searchLoadingHeader"),
                              QStringLiteral("searchLoadingFooter"), parent) {
    registerCell<LMRSearchResultListCollectionViewCell>(
        LMRSearchResultListCollectionViewCell::ReuseIdentifier);
    setContentInset(QMarginsF(0, 0, 0, 10));
}

platform::CollectionViewCell*
LMRSearchResultListCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                          const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRSearchResultListCollectionViewCell*>(
        dequeueReusableCell(LMRSearchResultListCollectionViewCell::ReuseIdentifier, indexPath));
    cell->setSearchModel(pictureData().value(indexPath.item));
    return cell;
}

void LMRSearchResultListCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                                 const platform::IndexPath& indexPath) {
    const auto album = pictureData().value(indexPath.item);
    if (album) pushFromOwner(this, makeAlbumViewer(album));
}

platform::ViewController* makeAlbumViewer(const LMRSearchResultListModelPtr& album) {
    return shell::ScreenRegistry::make(QStringLiteral("LMRPhotoBrowserViewController"),
                                       {{QStringLiteral("dataID"), album->dataID}});
}
