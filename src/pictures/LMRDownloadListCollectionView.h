#pragma once

#include "LMRDownloadListCollectionViewCell.h"
#include "platform/CollectionView.h"

#include <QList>

// The grid's layout: two cards a line, sized from the screen's width.
class LMRDownloadListCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMRDownloadListCollectionViewFlowLayout();
    static QSizeF cardSize();
};

// The grid of the download list (pictures::DownloadStore), its own data
// source and delegate. A tap pauses a running download or opens a finished
// album in the album viewer; interrupted cards act through their own buttons.
class LMRDownloadListCollectionView : public platform::CollectionView,
                                      public platform::CollectionViewDataSource,
                                      public platform::CollectionViewDelegate,
                                      public LMRDownloadListCollectionViewCellDelegate {
    Q_OBJECT
public:
    explicit LMRDownloadListCollectionView(QWidget* parent = nullptr);
    // The list's own questions stay visible beside the data source's answers.
    using platform::CollectionView::cellForItemAtIndexPath;
    using platform::ListViewBase::numberOfItemsInSection;

    LMRDownloadListModelPtr recordAt(int item) const;

    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;
    void tapDeletePicture(LMRDownloadListCollectionViewCell* cell) override;

private:
    void openAlbum(const LMRDownloadListModelPtr& record);
};
