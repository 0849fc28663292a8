#pragma once

#include "platform/base/Scheduler.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewAnimation.h"

#include <QEasingCurve>
#include <QMarginsF>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>

// One run of a layer animation: a progress from 0 to 1 over a duration on the
// view-animation clock (so the manual clock of tests drives it). Starting it
// again, or stop(), ends the run under way, which then reports finished = false.
class LayerAnimation : public QObject {
    Q_OBJECT
public:
    using Frame = std::function<void(double progress)>;
    using Stopped = std::function<void(bool finished)>;

    explicit LayerAnimation(QObject* parent = nullptr) : QObject(parent) {}
    // `timing` maps the linear progress (a cubic timing function may overshoot 1).
    void start(int durationMs, const QEasingCurve& timing, Frame frame, Stopped stopped = {});
    void stop();
    bool isRunning() const { return m_running; }

private:
    quint64 m_generation = 0;
    bool m_running = false;
    Stopped m_stopped;
};

// The spinning arc around the ball. Drawn by its ball view.
class SpinerLayer : public QObject {
    Q_OBJECT
public:
    // frame: the holder's bounds; the arc is centred in it.
    SpinerLayer(const QRectF& frame, double ballSize, const QColor& color, QObject* parent = nullptr);

    void startAnimation();
    void stopAnimation();
    void strokeEndAnimation();
    void strokeStartAnimation();
    void animationDidStop(bool finished);

    bool isHidden() const { return m_hidden; }
    double rotation() const { return m_rotation; } // radians
    double strokeStart() const { return m_strokeStart; }
    double strokeEnd() const { return m_strokeEnd; }
    QPainterPath path() const { return m_path; }
    QRectF frame() const { return m_frame; }
    QColor color() const { return m_color; }
    bool isStrokeAnimating() const { return m_stroke->isRunning(); }

signals:
    void changed();

private:
    void rotate(double from);

    QRectF m_frame;
    QPainterPath m_path;
    QColor m_color;
    bool m_hidden = true;
    double m_rotation = 0;
    double m_strokeStart = 0;
    double m_strokeEnd = 0;
    bool m_strokeEndHeld = false; // the stroke-end run keeps its end value
    LayerAnimation* m_rotate;
    LayerAnimation* m_stroke;
};

// The ball: moves up by its distance when a refresh starts and back down at
// its end; owns the spinner.
class CircleLayer : public QObject {
    Q_OBJECT
public:
    // superViewFrame: the holder's frame; the ball is centred in it.
    CircleLayer(double size, double moveUpDist, const QRectF& superViewFrame, const QColor& color,
                QObject* parent = nullptr);

    double moveUpDist = 0;
    double upDuration = 0.25;
    QEasingCurve timeFunc;
    std::function<void()> didEndAnimation;

    void startAnimation();
    void endAnimation(std::function<void()> block);
    void moveUp(double distance);
    void moveDown(double distance);
    void animationDidStop(bool finished);

    SpinerLayer* spiner() const { return m_spiner; }
    QRectF frame() const { return m_frame; }
    QPainterPath path() const { return m_path; }
    // How far the shown ball lies from its resting place (negative: up).
    double offsetY() const { return m_offsetY; }

signals:
    void changed();

private:
    QRectF m_frame;
    QPainterPath m_path;
    QColor m_color;
    double m_offsetY = 0;
    SpinerLayer* m_spiner;
    LayerAnimation* m_move;
};

// Holds the ball in a square holder below its own top edge.
class BallView : public QWidget {
    Q_OBJECT
public:
    BallView(const QRectF& frame, double circleSize, const QEasingCurve& timingFunc, double moveUpDuration,
             double moveUpDist, const QColor& color, QWidget* parent = nullptr);

    double upDuration = 0.25;
    QEasingCurve timeFunc;
    CircleLayer* circleLayer() const { return m_circle; }
    // The view's frame in the bounce view; the widget reaches further down so
    // that the ball below that frame can be drawn.
    QRectF frame() const { return m_frame; }
    QRectF holderFrame() const { return m_holder; }

    void startAnimation();
    void endAnimation(std::function<void()> block);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF m_frame;
    QRectF m_holder;
    CircleLayer* m_circle;
};

// The wave: a white-to-blue gradient masked by a shape whose top edge bends.
class WaveView : public QWidget {
    Q_OBJECT
public:
    WaveView(const QRectF& frame, double bounceDuration, QWidget* parent = nullptr);

    double bounceDuration = 0.8;
    std::function<void()> didEndPull;

    void wave(double y);
    QPainterPath wavePath(double amountX, double amountY) const;
    void didRelease(double amountX, double amountY);
    void boundAnimation(double positionX, double positionY);
    void animationDidStop(bool finished);

    QRectF frame() const { return m_frame; }
    // The bend and shift of the shape drawn now (the bounce included).
    double shownBend() const { return m_shownY; }
    bool isBouncing() const { return m_bounce->isRunning(); }
    double waveAlpha() const { return m_alpha; }
    void setWaveAlpha(double alpha);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void show(double x, double y);

    QRectF m_frame;
    double m_shownX = 0, m_shownY = 0;
    double m_alpha = 0;
    LayerAnimation* m_bounce;
};

// Holds the ball view and the wave view, and passes calls on to them.
class BounceView : public QWidget {
    Q_OBJECT
public:
    BounceView(const QRectF& frame, double bounceDuration, double ballSize,
               const QEasingCurve& ballMoveTimingFunc, double moveUpDuration, double moveUpDist,
               QWidget* parent = nullptr);

    BallView* ballView() const { return m_ballView; }
    WaveView* waveView() const { return m_waveView; }
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF& frame) { m_frame = frame; }
    // The part of the bounce view's coordinates that holds drawing: from the
    // top of the ball view down to a little below the bounce view's top.
    static QRectF drawingArea(double width);

    void wave(double y);
    void waveAlpha(double alpha);
    void didRelease(double y);
    void endingAnimation(std::function<void()> block);

private:
    QRectF m_frame;
    BallView* m_ballView;
    WaveView* m_waveView;
};

// Pull-to-refresh for a scroll view: follows the content offset, draws the
// wave above the content while the user pulls, and starts a refresh once the
// pull passes the stop position. The owner ends the refresh with
// stopLoadingAnimation(). The component has no size of its own; the owner adds
// it to the scroll view, and its bounce view is placed in the scroll view's
// content above the top.
class SpringfoldWrapper : public QWidget {
    Q_OBJECT
public:
    explicit SpringfoldWrapper(platform::ScrollView* scrollView);
    SpringfoldWrapper(platform::ScrollView* scrollView, double bounceDuration, double ballSize,
                      const QEasingCurve& ballMoveTimingFunc, double moveUpDuration, double pullDistance,
                      double bendDistance, std::function<void()> didPullToRefresh);
    ~SpringfoldWrapper() override;

    static QEasingCurve defaultBallTimingFunction();

    double pullDist() const { return m_pullDist; }
    double bendDist() const { return m_bendDist; }
    double stopPos() const { return m_stopPos; }
    bool isRefreshing() const { return m_isRefreshing; }
    BounceView* bounceView() const { return m_bounceView; }
    platform::ScrollView* scrollView() const { return m_scrollView; }

    void setDidPullToRefresh(std::function<void()> block) { m_didPullToRefresh = std::move(block); }
    void stopLoadingAnimation();
    // Runs on every change of the observed content offset.
    void scrollViewDidScroll();

private:
    void startRefresh();
    void placeBounceView();
    void restoreInset();

    double m_pullDist = 45;
    double m_bendDist = 40;
    double m_stopPos = 85;
    bool m_isRefreshing = false;
    std::function<void()> m_didPullToRefresh;
    QPointer<BounceView> m_bounceView;
    QPointer<platform::ScrollView> m_scrollView;
    // The list's own inset, held while the component's refresh inset is in force.
    QMarginsF m_ownInset;
    bool m_holdsInset = false;
    bool m_scrollingBack = false;
    bool m_pullUsed = false;     // the drag under way has started a refresh
    bool m_scrolledBack = false; // the end of the last refresh scrolled the list back
    platform::Scheduler::TaskId m_insetTask = 0;
};
