#pragma once

#include "LMRAlbumBrowserViewController.h"
#include "platform/ui/CollectionView.h"

#include <QImage>
#include <QList>
#include <functional>

namespace platform {
class ImageView;
struct MultiPickResult;
} // namespace platform

class LMRUploadAlbumCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit LMRUploadAlbumCollectionViewCell(QWidget* parent = nullptr);
    platform::ImageView* coverImage = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

// Four tiles of T × T to a line, 5 apart: T = (W − 25) / 4.
class LMRUploadAlbumCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMRUploadAlbumCollectionViewFlowLayout();
};

// Chosen pictures, in the order chosen, followed by an add tile: up to nine
// pictures, added through the photo picker and removed through the picture
// browser, which works on the grid's own list of full pictures.
class LMRUploadAlbumCollectionView : public platform::CollectionView,
                                     public platform::CollectionViewDataSource,
                                     public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxPictures = 9;
    static constexpr char kAddEnabled[] = "add-original-enable";
    static constexpr char kAddDisabled[] = "add-original-not-enable";

    static double tileSide();

    explicit LMRUploadAlbumCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    // The pictures to upload, shared with the browser that may delete some.
    originals::SharedImages imagesFull() const { return m_full; }
    QList<QImage> thumbnails() const { return m_thumbnails; }
    int pictureCount() const { return int(m_thumbnails.size()); }
    // The name of the add tile's picture as last shown.
    QString addTileName() const { return m_addTile; }
    // Runs every time the grid counts its tiles (on every reload).
    void setBlock(std::function<void()> block) { m_block = std::move(block); }

    void didFinishPicking(const platform::MultiPickResult& result);

protected:
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    std::optional<QMarginsF> insetForSectionAtIndex(platform::CollectionView* collectionView,
                                                    int section) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;

private:
    originals::SharedImages m_full = std::make_shared<QList<QImage>>();
    QList<QImage> m_thumbnails;
    QString m_addTile = QString::fromLatin1(kAddEnabled);
    std::function<void()> m_block;
};
