#pragma once

#include "platform/base/Scheduler.h"

#include <QColor>
#include <QList>
#include <QWidget>

// A ring that turns while work is under way, drawn in each of its colours in
// turn; nothing is drawn while it is stopped.
class LMRMultiColorLoadingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit LMRMultiColorLoadingIndicator(QWidget* parent = nullptr);
    ~LMRMultiColorLoadingIndicator() override;

    void setLineWidth(qreal width);
    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor>& colors);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_lineWidth = 2;
    QList<QColor> m_colors{Qt::gray};
    platform::Scheduler::TaskId m_timer = 0;
    int m_step = 0;
};
