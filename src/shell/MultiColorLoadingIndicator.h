#pragma once

#include "platform/Scheduler.h"

#include <QColor>
#include <QList>
#include <QWidget>

// A circular loading indicator: an arc that turns and takes each colour of
// its list in turn.
class MultiColorLoadingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit MultiColorLoadingIndicator(QWidget* parent = nullptr);
    ~MultiColorLoadingIndicator() override;

    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    QList<QColor> colorArray() const { return m_colors; }
    void setColorArray(const QList<QColor>& colors);

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return m_timer != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_lineWidth = 1;
    QList<QColor> m_colors{Qt::gray};
    platform::Scheduler::TaskId m_timer = 0;
    int m_step = 0;
};
