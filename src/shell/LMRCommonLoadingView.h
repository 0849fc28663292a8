#pragma once

#include "platform/Scheduler.h"
#include "platform/View.h"

#include <QColor>
#include <QList>

class QLabel;

// A ring that turns while work is under way, drawn in each of its colours in turn.
class LMRMultiColorLoadingIndicator : public QWidget {
    Q_OBJECT
public:
    explicit LMRMultiColorLoadingIndicator(QWidget* parent = nullptr);
    ~LMRMultiColorLoadingIndicator() override;

    void setLineWidth(qreal width);
    void setColors(const QList<QColor>& colors);
    QList<QColor> colors() const { return m_colors; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_task != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_lineWidth = 2;
    QList<QColor> m_colors{Qt::gray};
    platform::Scheduler::TaskId m_task = 0;
    int m_step = 0;
};

// A full-screen overlay with the turning ring and a text under it, which
// callers overwrite with progress while a picture downloads or an upload
// runs; it ends with a result text.
class LMRCommonLoadingView : public platform::View {
    Q_OBJECT
public:
    static LMRCommonLoadingView* instanceCommonLoadingView();

    // Sets the text, starts the ring and springs in.
    void show(const QString& text);
    // Sets the result text, keeps it 1.4 s, springs out and removes itself.
    void hide(const QString& text);
    // Stops the ring first.
    void removeFromSuperview() override;

    QLabel* tipLabel() const { return m_tipLabel; }
    platform::View* containerView() const { return m_containerView; }
    LMRMultiColorLoadingIndicator* loadingView() const { return m_loadingView; }

protected:
    // Added to a view after show(): it appears there.
    bool event(QEvent* event) override;

private:
    explicit LMRCommonLoadingView(QWidget* parent = nullptr);
    void appear();

    bool m_shown = false;

    platform::View* m_containerView;
    LMRMultiColorLoadingIndicator* m_loadingView;
    QLabel* m_tipLabel;
};
