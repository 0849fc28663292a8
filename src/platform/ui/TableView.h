#pragma once

#include "platform/ui/ListView.h"

class QLabel;

namespace platform {

class TableView;

// A row: put its subviews into contentView(), which leaves room for the
// accessory on the right. Draws its own background, the grey of a selected
// row and its separator.
class TableViewCell : public ReusableView {
    Q_OBJECT
public:
    enum class SelectionStyle { None, Default };
    enum class AccessoryType { None, DisclosureIndicator, Checkmark };

    explicit TableViewCell(QWidget* parent = nullptr);

    QWidget* contentView() const { return m_contentView; }
    QWidget* accessoryView() const { return m_accessoryView; }
    // The cell takes the view.
    void setAccessoryView(QWidget* view);
    AccessoryType accessoryType() const { return m_accessoryType; }
    void setAccessoryType(AccessoryType type);
    SelectionStyle selectionStyle() const { return m_selectionStyle; }
    void setSelectionStyle(SelectionStyle style);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    // Set by the table.
    void setSeparatorVisible(bool visible, const QColor& color, qreal leftInset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutContent();

    QWidget* m_contentView;
    QPointer<QWidget> m_accessoryView;
    AccessoryType m_accessoryType = AccessoryType::None;
    SelectionStyle m_selectionStyle = SelectionStyle::Default;
    QColor m_background = Qt::white;
    bool m_separator = false;
    QColor m_separatorColor;
    qreal m_separatorInset = 15;
};

// A section header or footer; the table's own for section titles shows
// textLabel().
class TableViewHeaderFooterView : public ReusableView {
    Q_OBJECT
public:
    explicit TableViewHeaderFooterView(QWidget* parent = nullptr);
    QLabel* textLabel() const { return m_label; }
    QWidget* contentView() const { return m_contentView; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_contentView;
    QLabel* m_label;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView* tableView) {
        Q_UNUSED(tableView)
        return 1;
    }
    virtual int numberOfRowsInSection(TableView* tableView, int section) = 0;
    // A dequeued cell, or a new one (deleted when it leaves the screen unless
    // it has a reuse identifier).
    virtual TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) = 0;
    virtual QString titleForHeaderInSection(TableView* tableView, int section) {
        Q_UNUSED(tableView)
        Q_UNUSED(section)
        return {};
    }
    virtual QString titleForFooterInSection(TableView* tableView, int section) {
        Q_UNUSED(tableView)
        Q_UNUSED(section)
        return {};
    }
};

// An answer without a value leaves the table's own height in force.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<qreal> heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) {
        Q_UNUSED(tableView)
        Q_UNUSED(indexPath)
        return std::nullopt;
    }
    virtual std::optional<qreal> heightForHeaderInSection(TableView* tableView, int section) {
        Q_UNUSED(tableView)
        Q_UNUSED(section)
        return std::nullopt;
    }
    virtual std::optional<qreal> heightForFooterInSection(TableView* tableView, int section) {
        Q_UNUSED(tableView)
        Q_UNUSED(section)
        return std::nullopt;
    }
    // A dequeued view or a new one, as for cells; nullptr for the default.
    virtual ReusableView* viewForHeaderInSection(TableView* tableView, int section) {
        Q_UNUSED(tableView)
        Q_UNUSED(section)
        return nullptr;
    }
    virtual ReusableView* viewForFooterInSection(TableView* tableView, int section) {
        Q_UNUSED(tableView)
        Q_UNUSED(section)
        return nullptr;
    }
    virtual void didSelectRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) {
        Q_UNUSED(tableView)
        Q_UNUSED(indexPath)
    }
    virtual void willDisplayCell(TableView* tableView, TableViewCell* cell, const IndexPath& indexPath) {
        Q_UNUSED(tableView)
        Q_UNUSED(cell)
        Q_UNUSED(indexPath)
    }
    virtual void didEndDisplayingCell(TableView* tableView, TableViewCell* cell, const IndexPath& indexPath) {
        Q_UNUSED(tableView)
        Q_UNUSED(cell)
        Q_UNUSED(indexPath)
    }
};

// Rows in sections, full width, one under the other, with an optional view
// above all sections (table header) and below them (table footer). A plain
// table without a footer view draws empty separators below its last row.
class TableView : public ListViewBase {
    Q_OBJECT
public:
    enum class Style { Plain, Grouped };
    enum class SeparatorStyle { None, SingleLine };

    explicit TableView(Style style = Style::Plain, QWidget* parent = nullptr);
    ~TableView() override;

    Style style() const { return m_style; }
    TableViewDataSource* dataSource() const { return m_dataSource.get(); }
    void setDataSource(TableViewDataSource* dataSource);
    TableViewDelegate* delegate() const;
    void setDelegate(TableViewDelegate* delegate);

    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height);
    // Used when the delegate gives none; for a section with a title, 28 when
    // this is 0.
    qreal sectionHeaderHeight() const { return m_headerHeight; }
    void setSectionHeaderHeight(qreal height);
    qreal sectionFooterHeight() const { return m_footerHeight; }
    void setSectionFooterHeight(qreal height);
    SeparatorStyle separatorStyle() const { return m_separatorStyle; }
    void setSeparatorStyle(SeparatorStyle style);
    QColor separatorColor() const { return m_separatorColor; }
    void setSeparatorColor(const QColor& color);

    // The table owns these views; their height is kept, their width follows the table's.
    QWidget* tableHeaderView() const { return m_tableHeader; }
    void setTableHeaderView(QWidget* view);
    QWidget* tableFooterView() const { return m_tableFooter; }
    void setTableFooterView(QWidget* view);

    template <class T> void registerCell(const QString& identifier) { registerClass<T>(identifier); }
    template <class T> void registerHeaderFooterView(const QString& identifier) {
        registerClass<T>(identifier);
    }
    TableViewCell* dequeueReusableCell(const QString& identifier);
    TableViewHeaderFooterView* dequeueReusableHeaderFooterView(const QString& identifier);

    int numberOfRowsInSection(int section) { return numberOfItemsInSection(section); }
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    QList<TableViewCell*> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const { return indexPathsForVisibleItems(); }
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const {
        return indexPathForView(cell);
    }
    std::optional<IndexPath> indexPathForRowAtPoint(const QPointF& point) {
        return indexPathForItemAtPoint(point);
    }
    QRectF rectForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selectedIndexPath(); }
    void selectRowAtIndexPath(const IndexPath& indexPath) { selectItem(indexPath); }
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated);
    void scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated) {
        scrollToItem(indexPath, position, animated);
    }
    void insertRowsAtIndexPaths(const QList<IndexPath>& indexPaths) { insertItems(indexPaths); }
    void deleteRowsAtIndexPaths(const QList<IndexPath>& indexPaths) { deleteItems(indexPaths); }
    void reloadRowsAtIndexPaths(const QList<IndexPath>& indexPaths) { reloadItems(indexPaths); }

    // With the table's header and footer views.
    qreal shownContentBottom() override;

protected:
    int sectionCount() override;
    int itemCount(int section) override;
    ReusableView* viewForElement(const LayoutAttributes& attributes) override;
    void didSelectItem(const IndexPath& indexPath) override;
    void willDisplayView(ReusableView* view, const LayoutAttributes& attributes) override;
    void didEndDisplayingView(ReusableView* view, ElementKind kind, const IndexPath& indexPath) override;
    void layoutExtraViews() override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TableLayout;
    void setOwnedView(QPointer<QWidget>& slot, QWidget* view);

    Style m_style;
    InterfacePointer<TableViewDataSource> m_dataSource;
    qreal m_rowHeight = 44;
    qreal m_headerHeight = 0;
    qreal m_footerHeight = 0;
    SeparatorStyle m_separatorStyle = SeparatorStyle::SingleLine;
    QColor m_separatorColor{0xC8, 0xC7, 0xCC};
    QPointer<QWidget> m_tableHeader, m_tableFooter;
    class TableLayout* m_layout;
};

} // namespace platform
