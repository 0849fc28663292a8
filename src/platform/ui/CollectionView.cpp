/*
 * Implements a collection view on top of ListViewBase, together with a flow layout that computes
 * where its elements go. The view answers the base's requests for section and item counts and for
 * element views by asking its data source. It passes selection and cell display events on to its
 * delegate. The flow layout's prepareLayout walks every section once, takes the delegate's
 * per-section overrides, and caches header, footer, item frames and line records. The query
 * methods only read that cache, so after a setter calls invalidateLayout their answers stay stale
 * until prepareLayout runs again. Headers and footers share the base's reuse pool under keys
 * prefixed by kind.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>

namespace platform {

// The content view is created as a child of the cell, so it lives exactly as long as the cell.
CollectionViewCell::CollectionViewCell(QWidget* parent)
    : CollectionReusableView(parent), m_contentView(new View(this)) {}

void CollectionViewCell::resizeEvent(QResizeEvent* event) {
    CollectionReusableView::resizeEvent(event);
    // The base handles the resize first; then the content view is stretched over the whole cell so
    // that it always fills it.
    m_contentView->setGeometry(rect());
}

// ---------------------------------------------------------------- flow layout

void CollectionViewFlowLayout::setItemSize(const QSizeF& size) {
    // This setter, like each one below, only stores its value and calls invalidateLayout; the
    // cached frames stay as they were until prepareLayout runs again.
    m_itemSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumLineSpacing(qreal spacing) {
    m_lineSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setMinimumInteritemSpacing(qreal spacing) {
    m_interitemSpacing = spacing;
    invalidateLayout();
}

void CollectionViewFlowLayout::setSectionInset(const QMarginsF& inset) {
    m_sectionInset = inset;
    invalidateLayout();
}

void CollectionViewFlowLayout::setHeaderReferenceSize(const QSizeF& size) {
    m_headerSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setFooterReferenceSize(const QSizeF& size) {
    m_footerSize = size;
    invalidateLayout();
}

void CollectionViewFlowLayout::setScrollDirection(ScrollDirection direction) {
    m_direction = direction;
    invalidateLayout();
}

CollectionView* CollectionViewFlowLayout::collectionView() const {
    // qobject_cast gives nullptr when the layout is attached to a list that is not a
    // CollectionView; prepareLayout then builds no sections.
    return qobject_cast<CollectionView*>(list());
}

// Maps axis-relative coordinates to x and y. Take oriented(10, 40, 50, 20): a vertical layout
// gives QRectF(10, 40, 50, 20), and a horizontal one swaps the axes to give QRectF(40, 10, 20,
// 50).
QRectF CollectionViewFlowLayout::oriented(qreal across, qreal along, qreal acrossSize,
                                          qreal alongSize) const {
    if (m_direction == ScrollDirection::Vertical) return QRectF(across, along, acrossSize, alongSize);
    return QRectF(along, across, alongSize, acrossSize);
}

bool CollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(const QSizeF& oldSize,
                                                                     const QSizeF& newSize) const {
    // Only a change across the scroll axis changes how lines wrap. A vertical layout going from
    // 320×480 to 320×600 keeps its frames, so this returns false.
    return m_direction == ScrollDirection::Vertical ? oldSize.width() != newSize.width()
                                                    : oldSize.height() != newSize.height();
}

void CollectionViewFlowLayout::prepareLayout() {
    // Clearing first means a layout with no collection view reports no sections and zero extent.
    m_sections.clear();
    m_extent = 0;
    CollectionView* cv = collectionView();
    if (!cv) return;
    CollectionViewDelegate* d = cv->delegate();
    const bool vertical = m_direction == ScrollDirection::Vertical;
    const QSizeF bounds = cv->boundsSize();
    // Every header and footer spans this whole cross size, and items wrap within it less the
    // insets.
    m_crossSize = vertical ? bounds.width() : bounds.height();
    const auto across = [&](const QSizeF& s) { return vertical ? s.width() : s.height(); };
    const auto along = [&](const QSizeF& s) { return vertical ? s.height() : s.width(); };

    const int sections = cv->numberOfSections();
    m_sections.resize(size_t(sections));
    qreal pos = 0;
    for (int s = 0; s < sections; ++s) {
        Section& sec = m_sections[size_t(s)];
        const int count = cv->numberOfItemsInSection(s);
        // Each per-section value is the delegate's answer when it gives one, and the layout's own
        // property otherwise; with no delegate at all, every section uses the properties.
        const QMarginsF inset =
            (d ? d->insetForSectionAtIndex(cv, s) : std::nullopt).value_or(m_sectionInset);
        const qreal lineSpacing =
            (d ? d->minimumLineSpacingForSectionAtIndex(cv, s) : std::nullopt).value_or(m_lineSpacing);
        const qreal interSpacing = (d ? d->minimumInteritemSpacingForSectionAtIndex(cv, s) : std::nullopt)
                                       .value_or(m_interitemSpacing);
        const QSizeF headerSize =
            (d ? d->referenceSizeForHeaderInSection(cv, s) : std::nullopt).value_or(m_headerSize);
        const QSizeF footerSize =
            (d ? d->referenceSizeForFooterInSection(cv, s) : std::nullopt).value_or(m_footerSize);
        const qreal insetAcrossStart = vertical ? inset.left() : inset.top();
        const qreal insetAcrossEnd = vertical ? inset.right() : inset.bottom();
        const qreal insetAlongStart = vertical ? inset.top() : inset.left();
        const qreal insetAlongEnd = vertical ? inset.bottom() : inset.right();

        // pos is the running offset along the scroll axis over all sections; each section occupies
        // start to end.
        sec.start = pos;
        // A header with zero extent along the axis keeps its default empty rectangle, and the
        // query methods skip empty rectangles.
        if (along(headerSize) > 0) {
            sec.header = oriented(0, pos, m_crossSize, along(headerSize));
            pos += along(headerSize);
        }
        // A section with no items gets no insets: with a 30-long header and no footer it is
        // exactly 30 long.
        if (count > 0) {
            pos += insetAlongStart;
            const qreal available = m_crossSize - insetAcrossStart - insetAcrossEnd;
            sec.frames.resize(size_t(count));
            // Sizes are asked once per item; the delegate's answer for item 0
            // tells whether it sizes items at all.
            const bool sized = d && d->sizeForItemAtIndexPath(cv, {s, 0}).has_value();
            qreal lineStart = pos;
            qreal used = 0;
            qreal thickness = 0;
            int first = 0;
            // Sizes are kept so that closeLine can place a finished line's items without asking
            // the delegate a second time.
            std::vector<QSizeF> sizes(static_cast<size_t>(count));
            // Records the line, then places items first to end-1 from the leading inset, each one
            // interSpacing after the last. Each item is centred in the line's thickness: an item
            // 40 deep in a 60-thick line sits 10 in.
            const auto closeLine = [&](int end) {
                sec.lines.push_back({first, lineStart, thickness});
                qreal x = insetAcrossStart;
                for (int i = first; i < end; ++i) {
                    const QSizeF sz = sizes[size_t(i)];
                    sec.frames[size_t(i)] =
                        oriented(x, lineStart + (thickness - along(sz)) / 2, across(sz), along(sz));
                    x += across(sz) + interSpacing;
                }
            };
            // Greedy wrapping. Take 300 available, items 100 wide and spacing 10: item 1 brings
            // used to 210, but item 2 would need 320, so it starts a new line. The check i > first
            // keeps at least one item on every line, even one wider than available.
            for (int i = 0; i < count; ++i) {
                const QSizeF sz =
                    sized ? d->sizeForItemAtIndexPath(cv, {s, i}).value_or(m_itemSize) : m_itemSize;
                sizes[size_t(i)] = sz;
                const qreal w = across(sz);
                if (i > first && used + interSpacing + w > available) {
                    closeLine(i);
                    // The next line starts after this line's thickest item plus the line spacing.
                    lineStart += thickness + lineSpacing;
                    first = i;
                    used = 0;
                    thickness = 0;
                }
                used += (i > first ? interSpacing : 0) + w;
                thickness = qMax(thickness, along(sz));
            }
            // Because count > 0, the last line is never empty and must still be closed here.
            closeLine(count);
            // After the end inset, pos marks where the footer, or the next section, begins.
            pos = lineStart + thickness + insetAlongEnd;
        }
        if (along(footerSize) > 0) {
            sec.footer = oriented(0, pos, m_crossSize, along(footerSize));
            pos += along(footerSize);
        }
        sec.end = pos;
    }
    // The extent is the whole scrollable length, from the first section's start to the last
    // section's end.
    m_extent = pos;
}

QSizeF CollectionViewFlowLayout::collectionViewContentSize() const {
    return m_direction == ScrollDirection::Vertical ? QSizeF(m_crossSize, m_extent)
                                                    : QSizeF(m_extent, m_crossSize);
}

QList<LayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForElementsInRect(const QRectF& rect) const {
    QList<LayoutAttributes> r;
    const bool vertical = m_direction == ScrollDirection::Vertical;
    // lo and hi are the query rectangle's range along the scroll axis; sections and lines are
    // culled against this range.
    const qreal lo = vertical ? rect.top() : rect.left();
    const qreal hi = vertical ? rect.bottom() : rect.right();
    for (size_t s = 0; s < m_sections.size(); ++s) {
        const Section& sec = m_sections[s];
        // Sections lie in order along the axis, so any section wholly outside lo to hi is skipped
        // without looking at its lines.
        if (sec.end < lo || sec.start > hi) continue;
        if (!sec.header.isEmpty() && sec.header.intersects(rect))
            r.append({ElementKind::Header, {int(s), 0}, sec.header});
        // the first line that reaches into the rectangle
        auto it = std::lower_bound(sec.lines.begin(), sec.lines.end(), lo,
                                   [](const Line& l, qreal v) { return l.start + l.thickness < v; });
        // Lines are stored in order of start, so lower_bound can binary-search their far edges.
        // The loop stops at the first line that starts after hi. A line's items run up to the next
        // line's first item, and the last line's items run to the end of the frames. Each frame is
        // still tested, because items can be shallower than their line or lie outside the
        // rectangle across the axis.
        for (; it != sec.lines.end() && it->start <= hi; ++it) {
            const int end = (it + 1 != sec.lines.end()) ? (it + 1)->first : int(sec.frames.size());
            for (int i = it->first; i < end; ++i)
                if (sec.frames[size_t(i)].intersects(rect))
                    r.append({ElementKind::Cell, {int(s), i}, sec.frames[size_t(i)]});
        }
        if (!sec.footer.isEmpty() && sec.footer.intersects(rect))
            r.append({ElementKind::Footer, {int(s), 0}, sec.footer});
    }
    return r;
}

std::optional<LayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItem(const IndexPath& ip) const {
    // An index path outside the cached sections or items yields nullopt instead of reading out of
    // range.
    if (ip.section < 0 || size_t(ip.section) >= m_sections.size()) return std::nullopt;
    const Section& sec = m_sections[size_t(ip.section)];
    if (ip.item < 0 || size_t(ip.item) >= sec.frames.size()) return std::nullopt;
    return LayoutAttributes{ElementKind::Cell, ip, sec.frames[size_t(ip.item)]};
}

std::optional<LayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForSupplementaryView(ElementKind kind, const IndexPath& ip) const {
    if (ip.section < 0 || size_t(ip.section) >= m_sections.size()) return std::nullopt;
    const Section& sec = m_sections[size_t(ip.section)];
    // Supplementary attributes always carry item 0. A Cell kind, or a section without that header
    // or footer, yields nullopt.
    const QRectF f = kind == ElementKind::Header ? sec.header : sec.footer;
    if (kind == ElementKind::Cell || f.isEmpty()) return std::nullopt;
    return LayoutAttributes{kind, {ip.section, 0}, f};
}

// ---------------------------------------------------------------- view

CollectionView::CollectionView(CollectionViewLayout* layout, QWidget* parent) : ListViewBase(parent) {
    // With no layout given, a flow layout is created; either way, the view owns the layout.
    setCollectionViewLayout(layout ? layout : new CollectionViewFlowLayout);
}

CollectionView::~CollectionView() {
    // The layout is detached from the base before it is deleted.
    setListLayout(nullptr);
    delete m_layout;
}

void CollectionView::setCollectionViewLayout(CollectionViewLayout* layout) {
    // Without this check, setting the current layout again would delete the layout just installed.
    if (layout == m_layout) return;
    setListLayout(layout);
    delete m_layout;
    m_layout = layout;
}

void CollectionView::setDataSource(CollectionViewDataSource* dataSource) {
    // The data is reloaded at once, so the new source's counts take effect without any further
    // call.
    m_dataSource.set(dataSource);
    reloadData();
}

CollectionViewDelegate* CollectionView::delegate() const {
    return static_cast<CollectionViewDelegate*>(ScrollView::delegate());
}

void CollectionView::setDelegate(CollectionViewDelegate* delegate) {
    ScrollView::setDelegate(delegate);
    // The flow layout reads sizes and insets from the delegate, so a new delegate makes the cached
    // frames stale.
    if (listLayout()) listLayout()->invalidateLayout();
}

QString CollectionView::supplementaryKey(ElementKind kind, const QString& identifier) {
    // Prefixes keep headers, footers and cells apart in one reuse pool: a header registered as
    // "title" is stored under "header:title". Any kind other than Header, Cell included, gets the
    // footer prefix.
    return (kind == ElementKind::Header ? QStringLiteral("header:") : QStringLiteral("footer:")) + identifier;
}

CollectionViewCell* CollectionView::dequeueReusableCell(const QString& identifier,
                                                        const IndexPath& indexPath) {
    // Only the identifier chooses the view. The cast yields nullptr if the class registered under
    // that identifier is not a CollectionViewCell.
    Q_UNUSED(indexPath)
    return qobject_cast<CollectionViewCell*>(dequeueReusableView(identifier));
}

CollectionReusableView* CollectionView::dequeueReusableSupplementaryView(ElementKind kind,
                                                                         const QString& identifier,
                                                                         const IndexPath& indexPath) {
    Q_UNUSED(indexPath)
    return qobject_cast<CollectionReusableView*>(dequeueReusableView(supplementaryKey(kind, identifier)));
}

CollectionViewCell* CollectionView::cellForItemAtIndexPath(const IndexPath& indexPath) const {
    // Gives nullptr when that item has no visible view at present.
    return qobject_cast<CollectionViewCell*>(visibleView(ElementKind::Cell, indexPath));
}

QList<CollectionViewCell*> CollectionView::visibleCells() const {
    QList<CollectionViewCell*> r;
    // Visible views that are not CollectionViewCells are left out.
    for (ReusableView* v : visibleViews(ElementKind::Cell))
        if (auto* c = qobject_cast<CollectionViewCell*>(v)) r << c;
    return r;
}

CollectionReusableView* CollectionView::supplementaryView(ElementKind kind, int section) const {
    // Headers and footers are tracked under item 0 of their section, matching the index paths the
    // layout gives them.
    return qobject_cast<CollectionReusableView*>(visibleView(kind, {section, 0}));
}

int CollectionView::sectionCount() {
    CollectionViewDataSource* ds = dataSource();
    // Without a data source, the view has no sections and no items.
    return ds ? ds->numberOfSectionsInCollectionView(this) : 0;
}

int CollectionView::itemCount(int section) {
    CollectionViewDataSource* ds = dataSource();
    return ds ? ds->numberOfItemsInSection(this, section) : 0;
}

ReusableView* CollectionView::viewForElement(const LayoutAttributes& a) {
    CollectionViewDataSource* ds = dataSource();
    if (!ds) return nullptr;
    if (a.kind == ElementKind::Cell) {
        // A missing cell is only warned about and handed back as nullptr. For headers and footers,
        // nullptr from the data source means none.
        ReusableView* cell = ds->cellForItemAtIndexPath(this, a.indexPath);
        if (!cell)
            qWarning("platform: the data source gave no cell for item %d of section %d", a.indexPath.item,
                     a.indexPath.section);
        return cell;
    }
    return ds->viewForSupplementaryElement(this, a.kind, a.indexPath);
}

void CollectionView::didSelectItem(const IndexPath& indexPath) {
    // Selection is only reported when a delegate is set.
    if (CollectionViewDelegate* d = delegate()) d->didSelectItemAtIndexPath(this, indexPath);
}

void CollectionView::willDisplayView(ReusableView* view, const LayoutAttributes& a) {
    // Only cells are reported; headers and footers are shown and hidden without telling the
    // delegate.
    if (a.kind != ElementKind::Cell) return;
    if (CollectionViewDelegate* d = delegate())
        d->willDisplayCell(this, qobject_cast<CollectionViewCell*>(view), a.indexPath);
}

void CollectionView::didEndDisplayingView(ReusableView* view, ElementKind kind, const IndexPath& indexPath) {
    // The cast gives the delegate nullptr if the view is not a CollectionViewCell.
    if (kind != ElementKind::Cell) return;
    if (CollectionViewDelegate* d = delegate())
        d->didEndDisplayingCell(this, qobject_cast<CollectionViewCell*>(view), indexPath);
}

} // namespace platform
