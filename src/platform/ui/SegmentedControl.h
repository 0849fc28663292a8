#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

namespace platform {

// A row of segments with titles, one of them selected, drawn in the tint
// colour: the selected segment filled, the others outlined. A tap on another
// segment selects it and sends valueChanged(); setting the index in code
// sends nothing.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(const QStringList& items = {}, QWidget* parent = nullptr);

    int numberOfSegments() const { return int(m_titles.size()); }
    QString titleForSegment(int segment) const { return m_titles.value(segment); }
    void setTitle(const QString& title, int segment);
    // At `segment`, clamped to 0 … numberOfSegments(); the selection keeps its segment.
    void insertSegment(const QString& title, int segment);
    void removeAllSegments();

    int selectedSegmentIndex() const { return m_selected; }
    // An index out of range selects none.
    void setSelectedSegmentIndex(int index);

    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);

    // The segment under a point of the control, or kNoSegment.
    int segmentAt(const QPoint& point) const;
    QRect segmentRect(int segment) const;

    QSize sizeHint() const override;

signals:
    void valueChanged(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QStringList m_titles;
    int m_selected = kNoSegment;
    int m_pressed = kNoSegment;
    bool m_pressInside = false;
    QColor m_tint = QColor(0x00, 0x7A, 0xFF);
};

} // namespace platform
