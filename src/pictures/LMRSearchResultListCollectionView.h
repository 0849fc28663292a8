#pragma once

#include "AlbumListCollectionView.h"

namespace platform {
class ImageView;
class Label;
} // namespace platform

// One card a line.
class LMRSearchResultListFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMRSearchResultListFlowLayout();
};

class LMRSearchResultListCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr const char* ReuseIdentifier = "lmrCell";

    explicit LMRSearchResultListCollectionViewCell(QWidget* parent = nullptr);

    LMRSearchResultListModelPtr searchModel() const { return m_searchModel; }
    void setSearchModel(const LMRSearchResultListModelPtr& model);
    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::ImageView* coverImage() const { return m_coverImage; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LMRSearchResultListModelPtr m_searchModel;
    platform::ImageView* m_coverImage;
    platform::Label* m_titleLabel;
};

// The albums of a theme or of a search; a tap opens the album viewer.
class LMRSearchResultListCollectionView : public AlbumListCollectionView {
    Q_OBJECT
public:
    explicit LMRSearchResultListCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;
};

// The album viewer for an album of these lists.
platform::ViewController* makeAlbumViewer(const LMRSearchResultListModelPtr& album);
