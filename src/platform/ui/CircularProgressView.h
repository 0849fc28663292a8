#pragma once

#include <QColor>
#include <QWidget>

namespace platform {

// A ring that fills clockwise from the top as progress goes from 0 to 1.
// The ring's width is `thicknessRatio` of the radius; rounded corners give the
// filled arc round ends. It never takes a touch.
class CircularProgressView : public QWidget {
    Q_OBJECT
public:
    explicit CircularProgressView(QWidget* parent = nullptr);

    qreal progress() const { return m_progress; }
    // Clamped to 0 … 1.
    void setProgress(qreal progress);
    qreal thicknessRatio() const { return m_thicknessRatio; }
    void setThicknessRatio(qreal ratio);
    bool roundedCorners() const { return m_roundedCorners; }
    void setRoundedCorners(bool rounded);
    QColor trackTintColor() const { return m_track; }
    void setTrackTintColor(const QColor& color);
    QColor progressTintColor() const { return m_fill; }
    void setProgressTintColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_progress = 0;
    qreal m_thicknessRatio = 0.3;
    bool m_roundedCorners = false;
    QColor m_track{255, 255, 255, 77};
    QColor m_fill{Qt::white};
};

} // namespace platform
