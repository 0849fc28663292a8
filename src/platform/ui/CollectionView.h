/*
 * Declares the collection view, its cell and supplementary view types, the data source and
 * delegate interfaces, and the flow layout. A CollectionView asks its data source for counts and
 * dequeued views and its layout for frames. It reports selection and cell display to its delegate.
 * The delegate can also override the flow layout's per-section sizing by returning optional
 * answers. The flow layout keeps its geometry in Section and Line records, which prepareLayout
 * fills and the query methods read.
 */
#pragma once

#include "platform/ui/ListView.h"
#include "platform/ui/View.h"

#include <vector>

namespace platform {

// The interfaces below take CollectionView pointers, but the class is only defined at the end of
// this header.
class CollectionView;

// Section headers and footers of a collection view.
class CollectionReusableView : public ReusableView {
    Q_OBJECT
public:
    using ReusableView::ReusableView;
};

// A cell: put its subviews (any widgets) into contentView(), which always
// fills the cell and can round and clip its corners.
class CollectionViewCell : public CollectionReusableView {
    Q_OBJECT
public:
    explicit CollectionViewCell(QWidget* parent = nullptr);
    // The content view is created with the cell as its parent, so the cell owns it.
    View* contentView() const { return m_contentView; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    View* m_contentView;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    // Unless overridden, a collection view has a single section.
    virtual int numberOfSectionsInCollectionView(CollectionView* collectionView) {
        Q_UNUSED(collectionView)
        return 1;
    }
    // Every data source must give the item count; sections are counted from 0.
    virtual int numberOfItemsInSection(CollectionView* collectionView, int section) = 0;
    // Return a dequeued cell.
    virtual CollectionViewCell* cellForItemAtIndexPath(CollectionView* collectionView,
                                                       const IndexPath& indexPath) = 0;
    // A dequeued header or footer, or nullptr for none.
    virtual CollectionReusableView* viewForSupplementaryElement(CollectionView* collectionView,
                                                                ElementKind kind,
                                                                const IndexPath& indexPath) {
        Q_UNUSED(collectionView)
        Q_UNUSED(kind)
        Q_UNUSED(indexPath)
        return nullptr;
    }
};

// Also the flow layout's delegate: an answer without a value leaves the
// layout's own setting in force.
class CollectionViewDelegate : public ScrollViewDelegate {
public:
    // The delegate's hooks do nothing by default, so a subclass overrides only those it needs.
    virtual void didSelectItemAtIndexPath(CollectionView* collectionView, const IndexPath& indexPath) {
        Q_UNUSED(collectionView)
        Q_UNUSED(indexPath)
    }
    virtual void willDisplayCell(CollectionView* collectionView, CollectionViewCell* cell,
                                 const IndexPath& indexPath) {
        Q_UNUSED(collectionView)
        Q_UNUSED(cell)
        Q_UNUSED(indexPath)
    }
    virtual void didEndDisplayingCell(CollectionView* collectionView, CollectionViewCell* cell,
                                      const IndexPath& indexPath) {
        Q_UNUSED(collectionView)
        Q_UNUSED(cell)
        Q_UNUSED(indexPath)
    }
    // If this gives nullopt for item 0 of a section, the layout uses itemSize for the whole
    // section and asks about no other item. If item 0 has a size, a later item without one falls
    // back to itemSize.
    virtual std::optional<QSizeF> sizeForItemAtIndexPath(CollectionView* collectionView,
                                                         const IndexPath& indexPath) {
        Q_UNUSED(collectionView)
        Q_UNUSED(indexPath)
        return std::nullopt;
    }
    // The inset replaces the layout's sectionInset for that section as a whole, not side by side.
    virtual std::optional<QMarginsF> insetForSectionAtIndex(CollectionView* collectionView, int section) {
        Q_UNUSED(collectionView)
        Q_UNUSED(section)
        return std::nullopt;
    }
    // The gap between consecutive lines along the scroll axis.
    virtual std::optional<qreal> minimumLineSpacingForSectionAtIndex(CollectionView* collectionView,
                                                                     int section) {
        Q_UNUSED(collectionView)
        Q_UNUSED(section)
        return std::nullopt;
    }
    // The gap between neighbouring items in a line, across the scroll axis.
    virtual std::optional<qreal> minimumInteritemSpacingForSectionAtIndex(CollectionView* collectionView,
                                                                          int section) {
        Q_UNUSED(collectionView)
        Q_UNUSED(section)
        return std::nullopt;
    }
    // Only the extent along the scroll axis is used, since headers span the whole cross size; a
    // zero extent means no header.
    virtual std::optional<QSizeF> referenceSizeForHeaderInSection(CollectionView* collectionView,
                                                                  int section) {
        Q_UNUSED(collectionView)
        Q_UNUSED(section)
        return std::nullopt;
    }
    virtual std::optional<QSizeF> referenceSizeForFooterInSection(CollectionView* collectionView,
                                                                  int section) {
        Q_UNUSED(collectionView)
        Q_UNUSED(section)
        return std::nullopt;
    }
};

// Lines of items, each section being: header, inset, lines, inset, footer.
// Items of a line start at the section's left inset and stand the minimum
// spacing apart; each is centred across the line's thickness. Headers and
// footers span the whole width (vertical) or height (horizontal). Subclasses
// may set their values in prepareLayout() before calling this one's.
class CollectionViewFlowLayout : public CollectionViewLayout {
public:
    // Vertical scrolling makes rows that wrap across the width; horizontal scrolling makes columns
    // that wrap down the height.
    enum class ScrollDirection { Vertical, Horizontal };

    // Used for every item whose size the delegate does not give.
    QSizeF itemSize() const { return m_itemSize; }
    void setItemSize(const QSizeF& size);
    qreal minimumLineSpacing() const { return m_lineSpacing; }
    void setMinimumLineSpacing(qreal spacing);
    qreal minimumInteritemSpacing() const { return m_interitemSpacing; }
    void setMinimumInteritemSpacing(qreal spacing);
    QMarginsF sectionInset() const { return m_sectionInset; }
    void setSectionInset(const QMarginsF& inset);
    QSizeF headerReferenceSize() const { return m_headerSize; }
    void setHeaderReferenceSize(const QSizeF& size);
    QSizeF footerReferenceSize() const { return m_footerSize; }
    void setFooterReferenceSize(const QSizeF& size);
    ScrollDirection scrollDirection() const { return m_direction; }
    void setScrollDirection(ScrollDirection direction);

    // Rebuilds all cached geometry from the collection view's counts, bounds and delegate; the
    // query methods below only read what it leaves.
    void prepareLayout() override;
    QSizeF collectionViewContentSize() const override;
    QList<LayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const override;
    std::optional<LayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath) const override;
    std::optional<LayoutAttributes>
    layoutAttributesForSupplementaryView(ElementKind kind, const IndexPath& indexPath) const override;
    // True only when the size across the scroll axis changes.
    bool shouldInvalidateLayoutForBoundsChange(const QSizeF& oldSize, const QSizeF& newSize) const override;

protected:
    CollectionView* collectionView() const;

private:
    // A line's items run from first up to, but not including, the next line's first.
    struct Line {
        int first;
        qreal start; // along the scrolling axis
        qreal thickness;
    };
    // start and end take in the header, insets, lines and footer. A missing header or footer is an
    // empty rectangle. Frames are indexed by item.
    struct Section {
        qreal start = 0, end = 0;
        QRectF header, footer;
        std::vector<Line> lines;
        std::vector<QRectF> frames;
    };
    QRectF oriented(qreal across, qreal along, qreal acrossSize, qreal alongSize) const;

    QSizeF m_itemSize{50, 50};
    qreal m_lineSpacing = 10;
    qreal m_interitemSpacing = 10;
    // The inset, header size and footer size default to zero, giving no insets and no headers or
    // footers.
    QMarginsF m_sectionInset;
    QSizeF m_headerSize, m_footerSize;
    ScrollDirection m_direction = ScrollDirection::Vertical;
    std::vector<Section> m_sections;
    // The bounds size across the scroll axis, as it was at the last prepareLayout.
    qreal m_extent = 0; // along the scrolling axis
    qreal m_crossSize = 0;
};

// A list laid out by a CollectionViewLayout (a flow layout unless another is
// given). Register cells and supplementary views by reuse identifier and
// dequeue them in the data source.
class CollectionView : public ListViewBase {
    Q_OBJECT
public:
    // The layout is owned by the view.
    explicit CollectionView(CollectionViewLayout* layout = nullptr, QWidget* parent = nullptr);
    // Deletes the layout it owns.
    ~CollectionView() override;

    CollectionViewDataSource* dataSource() const { return m_dataSource.get(); }
    void setDataSource(CollectionViewDataSource* dataSource);
    CollectionViewDelegate* delegate() const;
    void setDelegate(CollectionViewDelegate* delegate);
    CollectionViewLayout* collectionViewLayout() const { return m_layout; }
    void setCollectionViewLayout(CollectionViewLayout* layout);
    // Gives nullptr when the layout is not a flow layout.
    CollectionViewFlowLayout* flowLayout() const { return dynamic_cast<CollectionViewFlowLayout*>(m_layout); }

    // Cells are registered under the identifier as given, and the callback is passed on with it.
    template <class T> void registerCell(const QString& identifier, std::function<void(T*)> made = {}) {
        registerClass<T>(identifier, std::move(made));
    }
    template <class T>
    void registerSupplementaryView(ElementKind kind, const QString& identifier,
                                   std::function<void(T*)> made = {}) {
        // The key is prefixed by kind, so a header, a footer and a cell may use the same
        // identifier without clashing.
        registerClass<T>(supplementaryKey(kind, identifier), std::move(made));
    }
    // Dequeuing depends only on the identifier; the index path is ignored.
    CollectionViewCell* dequeueReusableCell(const QString& identifier, const IndexPath& indexPath);
    CollectionReusableView* dequeueReusableSupplementaryView(ElementKind kind, const QString& identifier,
                                                             const IndexPath& indexPath);

    CollectionViewCell* cellForItemAtIndexPath(const IndexPath& indexPath) const;
    QList<CollectionViewCell*> visibleCells() const;
    CollectionReusableView* supplementaryView(ElementKind kind, int section) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const {
        return indexPathForView(cell);
    }
    void scrollToItemAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated) {
        scrollToItem(indexPath, position, animated);
    }

protected:
    // These overrides connect ListViewBase to the data source and the delegate.
    int sectionCount() override;
    int itemCount(int section) override;
    ReusableView* viewForElement(const LayoutAttributes& attributes) override;
    void didSelectItem(const IndexPath& indexPath) override;
    void willDisplayView(ReusableView* view, const LayoutAttributes& attributes) override;
    void didEndDisplayingView(ReusableView* view, ElementKind kind, const IndexPath& indexPath) override;

private:
    static QString supplementaryKey(ElementKind kind, const QString& identifier);

    // Owned: deleted when replaced and when the view is destroyed.
    CollectionViewLayout* m_layout = nullptr;
    InterfacePointer<CollectionViewDataSource> m_dataSource;
};

} // namespace platform
