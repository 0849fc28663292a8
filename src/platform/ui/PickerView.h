#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

namespace platform {

// A wheel of rows; the row in the band across the middle is the selected
// one. Dragging turns the wheel, which comes to rest on a row; a tap on a row
// above or below the band turns that row into it; the mouse wheel and the
// arrow keys move one row at a time. When the wheel comes to rest on another
// row than before, didSelectRow() is sent; selectRow() in code sends nothing.
class PickerView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 32;
    static constexpr int kSettleMs = 250;

    explicit PickerView(QWidget* parent = nullptr);
    ~PickerView() override;

    QStringList rows() const { return m_rows; }
    // Keeps the selected row where it can; otherwise selects the last.
    void setRows(const QStringList& rows);
    int numberOfRows() const { return int(m_rows.size()); }
    QString titleForRow(int row) const { return m_rows.value(row); }

    // -1 while there are no rows.
    int selectedRow() const { return m_selected; }
    void selectRow(int row, bool animated = false);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);

    // The row whose centre is nearest to the middle band now (while turning too).
    int rowAtCentre() const;
    // Where a row is drawn now, in the view's coordinates.
    QRectF rectForRow(int row) const;

    QSize sizeHint() const override { return QSize(320, 216); }

signals:
    void didSelectRow(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setPosition(qreal position);
    void settleOn(int row, bool animated, bool byUser);
    qreal clampedPosition(qreal position) const;

    QStringList m_rows;
    int m_selected = -1;
    qreal m_position = 0; // in rows: the fractional row at the centre
    QColor m_textColor = Qt::black;
    bool m_pressed = false;
    bool m_dragged = false;
    qreal m_pressY = 0;
    qreal m_pressPosition = 0;
    QObject* m_animationTarget;
};

} // namespace platform
