/*
 * Builds a sectioned list of full-width rows on top of ListViewBase. TableView answers the base's
 * questions about sections, items and element views by asking its data source and delegate. The
 * private TableLayout turns row, header and footer heights into vertical offsets: each prepare
 * pass walks every section from top to bottom and stores per-section row tops, which later queries
 * binary-search. Setters that change heights or the delegate invalidate that layout. The table
 * header view sits above all sections and the footer view at the end of the last section's footer,
 * while cells and header/footer views paint their own backgrounds, accessories and separators.
 */
#include "platform/ui/TableView.h"

#include <QLabel>
#include <QPainter>
#include <algorithm>
#include <vector>

namespace platform {

namespace {
// Reuse identifier of the table's built-in title view. It is registered in the constructor so that
// viewForElement can dequeue it when the delegate gives no header or footer view.
const QString kTitleViewId = QStringLiteral("platform.table.title");
// Header or footer height for a titled section when the delegate gives no height and the matching
// section height setting is 0.
constexpr qreal kTitleHeight = 28;
// Room kept at the right of the content view for a drawn accessory; paintEvent centres that
// accessory 20 px from the right edge.
constexpr int kAccessoryWidth = 33;
} // namespace

// ---------------------------------------------------------------- cells

TableViewCell::TableViewCell(QWidget* parent) : ReusableView(parent), m_contentView(new QWidget(this)) {}

// Replacing an accessory view deletes the previous one unless the same view is passed again.
// Passing nullptr removes it, and the drawn accessory type takes over.
void TableViewCell::setAccessoryView(QWidget* view) {
    if (m_accessoryView && m_accessoryView != view) delete m_accessoryView;
    m_accessoryView = view;
    if (view) {
        view->setParent(this);
        view->show();
    }
    layoutContent();
}

void TableViewCell::setAccessoryType(AccessoryType type) {
    m_accessoryType = type;
    layoutContent();
    update();
}

void TableViewCell::setSelectionStyle(SelectionStyle style) {
    m_selectionStyle = style;
    update();
}

void TableViewCell::setBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}

void TableViewCell::setSeparatorVisible(bool visible, const QColor& color, qreal leftInset) {
    m_separator = visible;
    m_separatorColor = color;
    m_separatorInset = leftInset;
    update();
}

// Shrinks the content view from the right. An accessory view takes its own width plus a 15 px
// margin and is centred vertically, so a 320-wide cell with a 40-wide view leaves 265. Otherwise a
// drawn accessory takes kAccessoryWidth. Width is clamped to 0 for very narrow cells.
void TableViewCell::layoutContent() {
    int right = width();
    if (m_accessoryView) {
        const QSize s = m_accessoryView->size();
        right -= s.width() + 15;
        m_accessoryView->move(right, (height() - s.height()) / 2);
    } else if (m_accessoryType != AccessoryType::None) {
        right -= kAccessoryWidth;
    }
    m_contentView->setGeometry(0, 0, qMax(0, right), height());
}

// Layout follows every resize so the content view and accessory track the cell's size.
void TableViewCell::resizeEvent(QResizeEvent* event) {
    ReusableView::resizeEvent(event);
    layoutContent();
}

void TableViewCell::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Highlighted or selected rows paint a fixed grey instead of their background, unless the
    // selection style is None.
    const bool grey = m_selectionStyle != SelectionStyle::None && (isHighlighted() || isSelected());
    const QColor bg = grey ? QColor(0xD9, 0xD9, 0xD9) : m_background;
    // A fully transparent background skips the fill, so whatever lies behind the cell shows
    // through.
    if (bg.alpha() > 0) p.fillRect(rect(), bg);
    // Drawn accessories appear only when no accessory view is set; any type other than
    // DisclosureIndicator draws the tick.
    if (!m_accessoryView && m_accessoryType != AccessoryType::None) {
        p.setRenderHint(QPainter::Antialiasing);
        const qreal cx = width() - 20, cy = height() / 2.0;
        if (m_accessoryType == AccessoryType::DisclosureIndicator) {
            p.setPen(QPen(QColor(0xC7, 0xC7, 0xCC), 2));
            p.drawPolyline(QPolygonF{QPointF(cx - 3, cy - 6), QPointF(cx + 3, cy), QPointF(cx - 3, cy + 6)});
        } else {
            p.setPen(QPen(QColor(0x00, 0x7A, 0xFF), 2));
            p.drawPolyline(QPolygonF{QPointF(cx - 7, cy), QPointF(cx - 2, cy + 5), QPointF(cx + 6, cy - 6)});
        }
    }
    // One-pixel line along the bottom edge that starts at the inset: inset 15 on a 320-wide cell
    // fills x 15 to 319.
    if (m_separator)
        p.fillRect(QRect(qRound(m_separatorInset), height() - 1, width() - qRound(m_separatorInset), 1),
                   m_separatorColor);
}

// Section title label: 14 px text in a grey palette colour, placed inside the content view.
TableViewHeaderFooterView::TableViewHeaderFooterView(QWidget* parent)
    : ReusableView(parent), m_contentView(new QWidget(this)), m_label(new QLabel(m_contentView)) {
    QFont f = m_label->font();
    f.setPixelSize(14);
    m_label->setFont(f);
    QPalette pal = m_label->palette();
    pal.setColor(QPalette::WindowText, QColor(0x6D, 0x6D, 0x72));
    m_label->setPalette(pal);
}

void TableViewHeaderFooterView::resizeEvent(QResizeEvent* event) {
    ReusableView::resizeEvent(event);
    m_contentView->setGeometry(rect());
    // The label keeps a 15 px margin on each side, and its width clamps to 0 on narrow views.
    m_label->setGeometry(15, 0, qMax(0, width() - 30), height());
}

void TableViewHeaderFooterView::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), QColor(0xF7, 0xF7, 0xF7));
}

// ---------------------------------------------------------------- layout

class TableLayout : public CollectionViewLayout {
public:
    explicit TableLayout(TableView* table) : m_table(table) {}

    // Vertical extent of one section in content coordinates: start is the header's top and end is
    // the footer's bottom.
    struct Section {
        qreal start = 0, header = 0, footer = 0, end = 0;
        std::vector<qreal> rowTop; // rows + 1 entries, the last is the rows' end
    };

    // Recomputes every offset from the top. y starts below the table header view, then each
    // section adds its header, rows and footer in that order. With no table header, a 28 px
    // header, two 44 px rows and no footer, rowTop is {28, 72, 116} and end is 116.
    void prepareLayout() override {
        m_sections.clear();
        TableView* t = m_table;
        TableViewDelegate* d = t->delegate();
        TableViewDataSource* ds = t->dataSource();
        qreal y = t->m_tableHeader ? t->m_tableHeader->height() : 0;
        const int sections = t->numberOfSections();
        m_sections.resize(size_t(sections));
        for (int s = 0; s < sections; ++s) {
            Section& sec = m_sections[size_t(s)];
            sec.start = y;
            const bool titled = ds && !ds->titleForHeaderInSection(t, s).isEmpty();
            const bool footTitled = ds && !ds->titleForFooterInSection(t, s).isEmpty();
            // The delegate's height wins. Otherwise the section header height setting is used,
            // except that a titled section with a setting of 0 gets kTitleHeight.
            sec.header = (d ? d->heightForHeaderInSection(t, s) : std::nullopt)
                             .value_or(t->m_headerHeight > 0 || !titled ? t->m_headerHeight : kTitleHeight);
            sec.footer =
                (d ? d->heightForFooterInSection(t, s) : std::nullopt)
                    .value_or(t->m_footerHeight > 0 || !footTitled ? t->m_footerHeight : kTitleHeight);
            y += sec.header;
            const int rows = t->numberOfItemsInSection(s);
            sec.rowTop.resize(size_t(rows) + 1);
            // Only row 0 is asked about first. Only if it gives a value are the other rows asked,
            // so a delegate with no height for row 0 leaves every row of that section at
            // rowHeight.
            const bool sized = d && rows > 0 && d->heightForRowAtIndexPath(t, {s, 0}).has_value();
            for (int r = 0; r < rows; ++r) {
                sec.rowTop[size_t(r)] = y;
                y += sized ? d->heightForRowAtIndexPath(t, {s, r}).value_or(t->m_rowHeight) : t->m_rowHeight;
            }
            // Sentinel entry. rowRect takes the next entry as the bottom of the last row, and an
            // empty section still has rowTop.back() for its footer.
            sec.rowTop[size_t(rows)] = y;
            y += sec.footer;
            sec.end = y;
        }
        // rowsEnd leaves out the table footer view, which layoutExtraViews places at this offset;
        // the content height adds the footer view's height.
        m_rowsEnd = y;
        m_height = y + (t->m_tableFooter ? t->m_tableFooter->height() : 0);
    }

    QSizeF collectionViewContentSize() const override {
        return QSizeF(m_table->boundsSize().width(), m_height);
    }

    // Callers must pass a row below rowTop.size() - 1.
    QRectF rowRect(const Section& sec, int row) const {
        const qreal top = sec.rowTop[size_t(row)];
        return QRectF(0, top, m_table->boundsSize().width(), sec.rowTop[size_t(row) + 1] - top);
    }

    QList<LayoutAttributes> layoutAttributesForElementsInRect(const QRectF& rect) const override {
        QList<LayoutAttributes> r;
        const qreal w = m_table->boundsSize().width();
        for (size_t s = 0; s < m_sections.size(); ++s) {
            const Section& sec = m_sections[s];
            // Sections lying wholly above or below the rect are skipped.
            if (sec.end < rect.top() || sec.start > rect.bottom()) continue;
            const QRectF header(0, sec.start, w, sec.header);
            if (sec.header > 0 && header.intersects(rect))
                r.append({ElementKind::Header, {int(s), 0}, header});
            const int rows = int(sec.rowTop.size()) - 1;
            // Finds the last row that starts at or above rect.top(), leaving the sentinel out of
            // the search. With tops {28, 72, 116} and a top of 80, upper_bound lands on index 2,
            // and minus one gives row 1 (72 to 116). qMax keeps the result at 0 when the rect
            // starts above the first row or the section is empty.
            auto it = std::upper_bound(sec.rowTop.begin(), sec.rowTop.end() - 1, rect.top());
            int row = qMax(0, int(it - sec.rowTop.begin()) - 1);
            // Stops at the first row that starts below the rect; intersects filters out rows that
            // fall outside it.
            for (; row < rows && sec.rowTop[size_t(row)] <= rect.bottom(); ++row) {
                const QRectF f = rowRect(sec, row);
                if (f.intersects(rect)) r.append({ElementKind::Cell, {int(s), row}, f});
            }
            // The footer starts at the rows' end, which is the sentinel.
            const QRectF footer(0, sec.rowTop.back(), w, sec.footer);
            if (sec.footer > 0 && footer.intersects(rect))
                r.append({ElementKind::Footer, {int(s), 0}, footer});
        }
        return r;
    }

    // Out-of-range sections or rows return no attributes instead of indexing past the vectors.
    std::optional<LayoutAttributes> layoutAttributesForItem(const IndexPath& ip) const override {
        if (ip.section < 0 || size_t(ip.section) >= m_sections.size()) return std::nullopt;
        const Section& sec = m_sections[size_t(ip.section)];
        if (ip.item < 0 || ip.item >= int(sec.rowTop.size()) - 1) return std::nullopt;
        return LayoutAttributes{ElementKind::Cell, ip, rowRect(sec, ip.item)};
    }

    qreal rowsEnd() const { return m_rowsEnd; }

private:
    TableView* m_table;
    std::vector<Section> m_sections;
    qreal m_rowsEnd = 0;
    qreal m_height = 0;
};

// ---------------------------------------------------------------- table

TableView::TableView(Style style, QWidget* parent)
    : ListViewBase(parent), m_style(style), m_layout(new TableLayout(this)) {
    setListLayout(m_layout);
    // Grouped tables get a light grey background and plain ones get white.
    setBackgroundColor(style == Style::Plain ? QColor(Qt::white) : QColor(0xEF, 0xEF, 0xF4));
    registerClass<TableViewHeaderFooterView>(kTitleViewId);
}

// Detaches the layout from the base before deleting it, so the base keeps no pointer to a deleted
// layout.
TableView::~TableView() {
    setListLayout(nullptr);
    delete m_layout;
}

void TableView::setDataSource(TableViewDataSource* dataSource) {
    m_dataSource.set(dataSource);
    reloadData();
}

TableViewDelegate* TableView::delegate() const {
    // The base stores a ScrollViewDelegate. One that is not a TableViewDelegate yields nullptr
    // here and is treated as no delegate.
    return dynamic_cast<TableViewDelegate*>(ScrollView::delegate());
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    ScrollView::setDelegate(delegate);
    // Row and section heights come from the delegate, so a new delegate needs a fresh layout.
    m_layout->invalidateLayout();
}

void TableView::setRowHeight(qreal height) {
    m_rowHeight = height;
    m_layout->invalidateLayout();
}

void TableView::setSectionHeaderHeight(qreal height) {
    m_headerHeight = height;
    m_layout->invalidateLayout();
}

void TableView::setSectionFooterHeight(qreal height) {
    m_footerHeight = height;
    m_layout->invalidateLayout();
}

// Updates only the visible cells; cells shown later get the style in viewForElement, with the same
// 15 px inset.
void TableView::setSeparatorStyle(SeparatorStyle style) {
    m_separatorStyle = style;
    for (TableViewCell* c : visibleCells())
        c->setSeparatorVisible(style == SeparatorStyle::SingleLine, m_separatorColor, 15);
    viewport()->update();
}

void TableView::setSeparatorColor(const QColor& color) {
    m_separatorColor = color;
    // Reapplies the current style so the visible cells pick up the new colour.
    setSeparatorStyle(m_separatorStyle);
}

// Deletes the previous view in the slot unless the same one is set again. The new view keeps its
// height and takes the table's width. Invalidating and laying out at once shifts every section by
// a new header height.
void TableView::setOwnedView(QPointer<QWidget>& slot, QWidget* view) {
    if (slot && slot != view) delete slot;
    slot = view;
    if (view) addSubview(view, QRectF(0, 0, boundsSize().width(), view->height()));
    m_layout->invalidateLayout();
    layoutIfNeeded();
}

void TableView::setTableHeaderView(QWidget* view) {
    setOwnedView(m_tableHeader, view);
}

void TableView::setTableFooterView(QWidget* view) {
    setOwnedView(m_tableFooter, view);
}

// The header view goes at the top and the footer view just below the last section's footer, at the
// offset TableLayout computed.
void TableView::layoutExtraViews() {
    const qreal w = boundsSize().width();
    if (m_tableHeader) setSubviewFrame(m_tableHeader, QRectF(0, 0, w, m_tableHeader->height()));
    if (m_tableFooter)
        setSubviewFrame(m_tableFooter, QRectF(0, m_layout->rowsEnd(), w, m_tableFooter->height()));
}

// Hidden or zero-height header and footer views do not extend the bottom.
qreal TableView::shownContentBottom() {
    qreal bottom = ListViewBase::shownContentBottom();
    for (const QPointer<QWidget>& view : {m_tableHeader, m_tableFooter})
        if (view && !view->isHidden() && view->height() > 0)
            bottom = qMax(bottom, subviewFrame(view).bottom());
    return bottom;
}

TableViewCell* TableView::dequeueReusableCell(const QString& identifier) {
    return qobject_cast<TableViewCell*>(dequeueReusableView(identifier));
}

TableViewHeaderFooterView* TableView::dequeueReusableHeaderFooterView(const QString& identifier) {
    return qobject_cast<TableViewHeaderFooterView*>(dequeueReusableView(identifier));
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    return qobject_cast<TableViewCell*>(visibleView(ElementKind::Cell, indexPath));
}

QList<TableViewCell*> TableView::visibleCells() const {
    QList<TableViewCell*> r;
    for (ReusableView* v : visibleViews(ElementKind::Cell))
        if (auto* c = qobject_cast<TableViewCell*>(v)) r << c;
    return r;
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
    const auto a = layoutAttributesForItem(indexPath);
    return a ? a->frame : QRectF();
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    Q_UNUSED(animated)
    deselectItem(indexPath);
}

int TableView::sectionCount() {
    TableViewDataSource* ds = dataSource();
    return ds ? ds->numberOfSectionsInTableView(this) : 0;
}

int TableView::itemCount(int section) {
    TableViewDataSource* ds = dataSource();
    return ds ? ds->numberOfRowsInSection(this, section) : 0;
}

// Cells come from the data source and receive the current separator settings; a missing cell is
// logged and nullptr returned. Headers and footers come from the delegate first, then fall back to
// the built-in title view with the data source's title, which may be empty.
ReusableView* TableView::viewForElement(const LayoutAttributes& a) {
    TableViewDataSource* ds = dataSource();
    if (!ds) return nullptr;
    if (a.kind == ElementKind::Cell) {
        TableViewCell* cell = ds->cellForRowAtIndexPath(this, a.indexPath);
        if (cell)
            cell->setSeparatorVisible(m_separatorStyle == SeparatorStyle::SingleLine, m_separatorColor, 15);
        else
            qWarning("platform: the data source gave no cell for row %d of section %d", a.indexPath.row(),
                     a.indexPath.section);
        return cell;
    }
    const int section = a.indexPath.section;
    TableViewDelegate* d = delegate();
    const bool header = a.kind == ElementKind::Header;
    if (d)
        if (ReusableView* v =
                header ? d->viewForHeaderInSection(this, section) : d->viewForFooterInSection(this, section))
            return v;
    const QString title =
        header ? ds->titleForHeaderInSection(this, section) : ds->titleForFooterInSection(this, section);
    // The static_cast relies on kTitleViewId being registered to TableViewHeaderFooterView in the
    // constructor.
    auto* v = static_cast<TableViewHeaderFooterView*>(dequeueReusableView(kTitleViewId));
    v->textLabel()->setText(title);
    return v;
}

void TableView::didSelectItem(const IndexPath& indexPath) {
    if (TableViewDelegate* d = delegate()) d->didSelectRowAtIndexPath(this, indexPath);
}

void TableView::willDisplayView(ReusableView* view, const LayoutAttributes& a) {
    // Display callbacks reach the delegate only for cells, not for headers or footers.
    if (a.kind != ElementKind::Cell) return;
    if (TableViewDelegate* d = delegate())
        d->willDisplayCell(this, qobject_cast<TableViewCell*>(view), a.indexPath);
}

void TableView::didEndDisplayingView(ReusableView* view, ElementKind kind, const IndexPath& indexPath) {
    if (kind != ElementKind::Cell) return;
    if (TableViewDelegate* d = delegate())
        d->didEndDisplayingCell(this, qobject_cast<TableViewCell*>(view), indexPath);
}

void TableView::paintEvent(QPaintEvent* event) {
    ListViewBase::paintEvent(event);
    // Filler separators are drawn only for a plain table with no footer view, single-line
    // separators and a positive row height. The height test also keeps the loop below from running
    // forever.
    if (m_style != Style::Plain || m_tableFooter || m_separatorStyle == SeparatorStyle::None ||
        m_rowHeight <= 0)
        return;
    // Empty rows below the last one, as a plain table shows them.
    QPainter p(viewport());
    const qreal h = boundsSize().height();
    // Starts one row height below the last row, in viewport coordinates, and steps by rowHeight
    // down to the viewport bottom. With rowsEnd 116, row height 44 and offset 0, lines fill y 159,
    // 203 and so on.
    for (qreal y = m_layout->rowsEnd() + m_rowHeight - contentOffset().y(); y <= h; y += m_rowHeight)
        p.fillRect(QRect(15, qRound(y) - 1, viewport()->width() - 15, 1), m_separatorColor);
}

} // namespace platform
