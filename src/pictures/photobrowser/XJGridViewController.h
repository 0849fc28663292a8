#pragma once

#include "XJPhoto.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"

#include <QImage>
#include <QPointer>
#include <limits>

// What the grid shows and tells of the browser that holds it.
class XJGridOwner {
public:
    virtual ~XJGridOwner() = default;
    virtual std::size_t numberOfPhotos() = 0;
    virtual XJPhoto::Ptr thumbPhotoAtIndex(std::size_t index) = 0;
    // The photo's picture, or a null image after starting its load.
    virtual QImage imageForPhoto(const XJPhoto::Ptr& photo) = 0;
    virtual std::size_t currentIndex() const = 0;
    virtual bool photoIsSelectedAtIndex(std::size_t index) = 0;
    virtual void setPhotoSelected(bool selected, std::size_t index) = 0;
    // A thumbnail tapped: the browser leaves the grid for that photo's page.
    virtual void showPhotoFromGrid(std::size_t index) = 0;
};

// The browser's thumbnail grid: the first item spans the width at half its
// height (the album cover), every other item is a square, `columns` to a line.
class XJGridViewController : public platform::ViewController,
                             public platform::CollectionViewDataSource,
                             public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr qreal NoOffset = std::numeric_limits<qreal>::max();
    static inline const QString kReuseIdentifier = QStringLiteral("GridCell");

    explicit XJGridViewController(QObject* parent = nullptr);
    ~XJGridViewController() override;

    qreal columns() const { return m_columns; }
    qreal columnsL() const { return m_columnsL; }
    qreal margin() const { return m_margin; }
    qreal marginL() const { return m_marginL; }
    qreal gutter() const { return m_gutter; }
    qreal gutterL() const { return m_gutterL; }
    bool selectionMode() const { return m_selectionMode; }
    void setSelectionMode(bool on) { m_selectionMode = on; }
    // Not owned; forgotten when it is a QObject that is destroyed.
    void setBrowser(XJGridOwner* browser) { m_browser.set(browser); }
    // y = NoOffset: none to restore.
    QPointF initialContentOffset() const { return m_initialContentOffset; }
    void setInitialContentOffset(const QPointF& offset) { m_initialContentOffset = offset; }

    platform::CollectionView* collectionView();
    // Takes the remembered offset, then scrolls just far enough to show the
    // browser's current photo.
    void adjustContentOffset();

    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;
    void didEndDisplayingCell(platform::CollectionView* collectionView, platform::CollectionViewCell* cell,
                              const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItemAtIndexPath(platform::CollectionView* collectionView,
                                                 const platform::IndexPath& indexPath) override;
    std::optional<QMarginsF> insetForSectionAtIndex(platform::CollectionView* collectionView,
                                                    int section) override;
    std::optional<qreal> minimumLineSpacingForSectionAtIndex(platform::CollectionView* collectionView,
                                                             int section) override;
    std::optional<qreal> minimumInteritemSpacingForSectionAtIndex(platform::CollectionView* collectionView,
                                                                  int section) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    bool isUpright() const;
    qreal columnsFor(int item) const;

    qreal m_columns = 3, m_columnsL = 5;
    qreal m_margin = 0, m_marginL = 0;
    qreal m_gutter = 8, m_gutterL = 2;
    bool m_selectionMode = false;
    platform::InterfacePointer<XJGridOwner> m_browser;
    QPointF m_initialContentOffset{0, NoOffset};
    QPointer<platform::CollectionView> m_collectionView; // may die with the browser's view first
    bool m_laidOutUpright = true;
};
