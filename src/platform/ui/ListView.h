#pragma once

#include "platform/base/Geometry.h"
#include "platform/ui/ScrollView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace platform {

class ListViewBase;

// A view that a list hands out and takes back: cells, section headers and
// footers. Lay children out in resizeEvent(); the list sets the geometry.
class ReusableView : public QWidget {
    Q_OBJECT
public:
    explicit ReusableView(QWidget* parent = nullptr);

    QString reuseIdentifier() const { return m_reuseIdentifier; }
    // Views made by the caller rather than dequeued may name the pool they
    // go back to.
    void setReuseIdentifier(const QString& identifier) { m_reuseIdentifier = identifier; }
    // Where the view is shown, in the list's content coordinates.
    QRectF contentFrame() const { return m_contentFrame; }
    IndexPath indexPath() const { return m_indexPath; }

    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);

    // Called when the view is dequeued again for another position.
    virtual void prepareForReuse() {}

    // How fast the list's animations of this view run: at 0.75 they take a
    // third longer than the list's own durations.
    qreal animationSpeed() const { return m_animationSpeed; }
    void setAnimationSpeed(qreal speed) { m_animationSpeed = qMax(0.01, speed); }

private:
    friend class ListViewBase;
    qreal m_animationSpeed = 1;
    QString m_reuseIdentifier;
    QRectF m_contentFrame;
    IndexPath m_indexPath;
    bool m_highlighted = false;
    bool m_selected = false;
};

enum class ElementKind { Cell, Header, Footer };

struct LayoutAttributes {
    ElementKind kind = ElementKind::Cell;
    IndexPath indexPath;
    QRectF frame;
    qreal rotation = 0; // radians, clockwise about the frame's centre
};

// Places the elements of a list. A layout is asked for the elements in a
// rectangle, so it must answer without walking all of them.
class CollectionViewLayout {
public:
    virtual ~CollectionViewLayout() = default;

    // Recomputes after invalidation; the list calls it before any question.
    virtual void prepareLayout() {}
    virtual QSizeF collectionViewContentSize() const = 0;
    virtual QList<LayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const = 0;
    virtual std::optional<LayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath) const = 0;
    virtual std::optional<LayoutAttributes>
    layoutAttributesForSupplementaryView(ElementKind kind, const IndexPath& indexPath) const {
        Q_UNUSED(kind)
        Q_UNUSED(indexPath)
        return std::nullopt;
    }
    // Default: when the width changes.
    virtual bool shouldInvalidateLayoutForBoundsChange(const QSizeF& oldSize, const QSizeF& newSize) const {
        return oldSize.width() != newSize.width();
    }
    void invalidateLayout();

    // Inserted items: the list tells the layout which paths (new numbering)
    // an insertion adds, then asks for each of them that comes into view
    // where its view starts out; the view moves from there to its place in
    // kAppearingDurationMs. nullopt (the default) shows it in place at once.
    static constexpr int kAppearingDurationMs = 300;
    virtual void prepareForCollectionViewUpdates(const QList<IndexPath>& inserted) { Q_UNUSED(inserted) }
    virtual std::optional<LayoutAttributes>
    initialLayoutAttributesForAppearingItem(const IndexPath& indexPath) {
        Q_UNUSED(indexPath)
        return std::nullopt;
    }
    virtual void finalizeCollectionViewUpdates() {}

    // Deleted items: the list asks, for each deleted item that is shown (old
    // numbering), where its view ends up. The view goes there in
    // kUpdateDurationMs (its frame and its turn), drawn as it was, and is then
    // taken away; meanwhile the views that stay move to their new places in
    // the same time. nullopt (the default) takes it away at once, and the
    // others go to their places at once.
    static constexpr int kUpdateDurationMs = 300;
    virtual std::optional<LayoutAttributes>
    finalLayoutAttributesForDisappearingItem(const IndexPath& indexPath) {
        Q_UNUSED(indexPath)
        return std::nullopt;
    }

protected:
    ListViewBase* list() const { return m_list; }

private:
    friend class ListViewBase;
    ListViewBase* m_list = nullptr;
};

enum class ScrollPosition { None, Top, CenteredVertically, Bottom, Left, CenteredHorizontally, Right };

// The machinery shared by collection and table views: only the elements that
// intersect the visible bounds have views; a view that leaves goes back to the
// pool of its reuse identifier (or is deleted when it has none) and is handed
// out again by dequeue. Per scroll step the cost is that of the elements
// entering and leaving, whatever the number of items.
class ListViewBase : public ScrollView {
    Q_OBJECT
public:
    using Factory = std::function<ReusableView*()>;

    explicit ListViewBase(QWidget* parent = nullptr);
    ~ListViewBase() override;

    // Views for a reuse identifier are made by the factory when the pool is empty.
    void registerFactory(const QString& identifier, Factory factory);
    // `made`, when given, runs once on every view made, before it is first
    // handed out: the place for the connections a view keeps for its life.
    template <class T> void registerClass(const QString& identifier, std::function<void(T*)> made = {}) {
        registerFactory(identifier, [made = std::move(made)] {
            auto* view = new T;
            if (made) made(view);
            return view;
        });
    }
    // A pooled or new view for the identifier; nullptr when the identifier was
    // never registered and its pool is empty.
    ReusableView* dequeueReusableView(const QString& identifier);

    // Asks the data source again for everything.
    void reloadData();
    // The data source has already changed; inserted paths are in the new
    // numbering, deleted ones in the old. Views of the other items stay.
    void insertItems(const QList<IndexPath>& indexPaths);
    void deleteItems(const QList<IndexPath>& indexPaths);
    void reloadItems(const QList<IndexPath>& indexPaths);
    // Brings the layout and the visible views up to date now.
    void layoutIfNeeded();
    // The bottom of what the list shows, in content coordinates: its
    // elements, less those in sight that have no view (room a data source
    // keeps empty), and the views it shows besides them.
    virtual qreal shownContentBottom();

    int numberOfSections();
    int numberOfItemsInSection(int section);

    ReusableView* visibleView(ElementKind kind, const IndexPath& indexPath) const;
    QList<ReusableView*> visibleViews(ElementKind kind) const;
    QList<IndexPath> indexPathsForVisibleItems() const;
    std::optional<IndexPath> indexPathForView(const ReusableView* view) const;
    // In content coordinates; any item, not only visible ones.
    std::optional<IndexPath> indexPathForItemAtPoint(const QPointF& point);
    std::optional<LayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath);
    void scrollToItem(const IndexPath& indexPath, ScrollPosition position, bool animated);

    bool allowsSelection() const { return m_allowsSelection; }
    void setAllowsSelection(bool allows) { m_allowsSelection = allows; }
    // A tapped item stays selected while the screen it opens comes in, and
    // is deselected when the list shows again (the user comes back).
    std::optional<IndexPath> selectedIndexPath() const { return m_selected; }
    void selectItem(const IndexPath& indexPath);
    void deselectItem(const IndexPath& indexPath);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);

    // Live views the list holds, shown or pooled (for tests and benchmarks).
    int pooledViewCount() const;
    // The deleted items on their way out: where each is drawn now, in content
    // coordinates, and how far it has turned (for tests).
    QList<LayoutAttributes> disappearingItems() const;

signals:
    // The list laid its elements out anew (a reload, an insertion or a
    // deletion, a new width) and placed their views: what it shows may have
    // changed.
    void laidOut();

protected:
    void setListLayout(CollectionViewLayout* layout);
    CollectionViewLayout* listLayout() const { return m_layout; }

    // The data side, answered by the subclass from its data source.
    virtual int sectionCount() = 0;
    virtual int itemCount(int section) = 0;
    virtual ReusableView* viewForElement(const LayoutAttributes& attributes) = 0;
    virtual void didSelectItem(const IndexPath& indexPath) { Q_UNUSED(indexPath) }
    virtual void willDisplayView(ReusableView* view, const LayoutAttributes& attributes) {
        Q_UNUSED(view)
        Q_UNUSED(attributes)
    }
    virtual void didEndDisplayingView(ReusableView* view, ElementKind kind, const IndexPath& indexPath) {
        Q_UNUSED(view)
        Q_UNUSED(kind)
        Q_UNUSED(indexPath)
    }
    // Views the list shows besides its elements (table header and footer).
    virtual void layoutExtraViews() {}

    void layoutSubviews() override;
    void pressBegan(const QPointF& point) override;
    void pressEnded(const QPointF& point, bool tap) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class CollectionViewLayout;
    struct Key {
        ElementKind kind;
        IndexPath indexPath;
        bool operator==(const Key&) const = default;
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, int(k.kind), k.indexPath); }

    void ensureLayout();
    void setNeedsLayout();
    void recycle(ReusableView* view, const Key& key);
    void keepUpdatesEnabled(ReusableView* view) const;
    void remap(const std::function<std::optional<IndexPath>(const IndexPath&)>& map);
    void placeView(ReusableView* view, const QRectF& frame);
    // Moves the view from `start` to its place, both in content coordinates.
    void moveView(ReusableView* view, const QRectF& start, const QRectF& frame, int durationMs);
    void flyOut(ReusableView* view, const LayoutAttributes& end);

    CollectionViewLayout* m_layout = nullptr;
    bool m_layoutValid = false;
    // The layout was made anew since the views were last placed.
    bool m_relaid = false;
    bool m_layoutQueued = false;
    bool m_inLayout = false;
    QSizeF m_lastBounds;
    QHash<Key, ReusableView*> m_visible;
    QHash<QString, QList<ReusableView*>> m_pool;
    QHash<QString, Factory> m_factories;
    std::optional<Key> m_pressed;
    std::optional<IndexPath> m_selected;
    bool m_allowsSelection = true;
    QColor m_background = Qt::transparent;
    QList<int> m_itemCounts;
    QSet<IndexPath> m_appearing; // inserted items not yet shown, during an insertion
    // During a deletion whose views move: where the views that come into view
    // start (new numbering), from the layout before the deletion.
    bool m_movingUpdate = false;
    QHash<Key, QRectF> m_startFrames;
    QList<QPointer<QWidget>> m_disappearing;
};

} // namespace platform
