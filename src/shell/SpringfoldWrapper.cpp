/*
 * Draws a pull-to-refresh effect above a scroll view. A gradient wave fades in and bends as the
 * list is pulled; on release it bounces, and a ball rises and spins until `stopLoadingAnimation`
 * lowers it. SpringfoldWrapper watches the content offset, and past pull plus bend distance it
 * starts a refresh that widens the list's top inset. BounceView holds a WaveView and a BallView;
 * BallView paints a CircleLayer and its SpinerLayer. Every timed motion runs on a LayerAnimation,
 * and the inset is restored shortly after the ball has sunk.
 */
#include "SpringfoldWrapper.h"

#include "Palette.h"
#include "platform/base/Geometry.h"
#include "platform/ui/ScrollView.h"

#include <QLinearGradient>
#include <QPainter>
#include <array>
#include <cmath>

namespace {

// Durations are in seconds, turned into milliseconds by ms(). Distances and sizes are in the
// scroll view's units.
constexpr double kDefaultBounceDuration = 0.8;
constexpr double kDefaultBallSize = 32;
constexpr double kDefaultMoveUpDuration = 0.25;
constexpr double kDefaultPullDistance = 45;
constexpr double kDefaultBendDistance = 40;
// The wave starts to show once the pull passes this.
constexpr double kWaveThreshold = 8;
// Wait between the ball finishing its descent and the list's own inset coming back.
constexpr qint64 kInsetResetDelayMs = 300;

// Positions relative to the bounce view's frame: the ball strip spans -81 to -31, and the wave
// strip starts 25 above the top.
constexpr double kBallViewY = -81;
constexpr double kBallViewHeight = 50;
constexpr double kWaveViewY = -25;
// How far below the bounce view's top the ball may reach while it moves.
constexpr double kDrawingBelowTop = 8;

constexpr double kPi = 3.14159265358979323846;
constexpr double kSpinnerEndAngle = 5.105088062083414;
constexpr int kRotationMs = 1000;
constexpr int kStrokeMs = 800;

// Keyframes of the release bounce as fractions of the release bend. The wave swings to the full
// bend, overshoots the other way by 0.7, then 0.4, and so on to flat. boundAnimation interpolates
// linearly between neighbours.
constexpr std::array<double, 6> kBounceFactors{1, -0.7, 0.4, -0.3, 0.15, 0};

// Rounds to the nearest millisecond, e.g. 0.25 s gives 250.
int ms(double seconds) {
    return int(std::lround(seconds * 1000));
}

// QEasingCurve supplies the (0,0) start point, so the curve goes from (0,0) to (1,1) through the
// two control points, like a CSS cubic-bezier timing function.
QEasingCurve cubic(QPointF c1, QPointF c2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

const QEasingCurve& easeIn() {
    static const QEasingCurve c = cubic({0.42, 0}, {1, 1});
    return c;
}

const QEasingCurve& easeOut() {
    static const QEasingCurve c = cubic({0, 0}, {0.58, 1});
    return c;
}

const QEasingCurve& linear() {
    static const QEasingCurve c(QEasingCurve::Linear);
    return c;
}

// Moves a frame from bounce-view coordinates into a widget inside the drawing area, whose top-left
// is the widget origin. For example, the wave frame at y -25 in an area starting at -81 lands at y
// 56.
QRect widgetRect(const QRectF& frame, const QRectF& area) {
    return QRectF(frame.x() - area.x(), frame.y() - area.y(), frame.width(), frame.height()).toAlignedRect();
}

} // namespace

// ---------------------------------------------------------------------------

void LayerAnimation::start(int durationMs, const QEasingCurve& timing, Frame frame, Stopped stopped) {
    // Stopping first hands the previous run's `stopped` a false before this run's callback
    // replaces it.
    stop();
    // Frame and completion callbacks carry this number. Once a later start or a stop bumps it,
    // anything from this run does nothing.
    const quint64 generation = ++m_generation;
    m_running = true;
    m_stopped = std::move(stopped);
    // Paints the starting value at once, so the first frame does not wait for the animation
    // system.
    frame(timing.valueForProgress(0));
    // The driven property runs linearly from 0 to 1, and the timing curve is applied in the frame
    // callback. This lets any QEasingCurve work, including one that overshoots 1 (the default ball
    // curve's control point has y 1.61).
    platform::ViewAnimation::animate(
        durationMs, 0, platform::AnimationCurve::Linear,
        [&] {
            platform::ViewAnimation::setValue(this, "progress", 0.0, 1.0,
                                              [this, generation, frame, timing](const QVariant& v) {
                                                  if (generation == m_generation)
                                                      frame(timing.valueForProgress(v.toDouble()));
                                              });
        },
        [this, generation](bool finished) {
            if (generation != m_generation) return;
            m_running = false;
            // Moved out before the call, so a callback that starts a new run (as rotate does)
            // replaces m_stopped without destroying the callable that is still executing.
            auto stopped = std::move(m_stopped);
            if (stopped) stopped(finished);
        },
        this);
}

void LayerAnimation::stop() {
    // Stopping an idle animation calls nothing.
    if (!m_running) return;
    ++m_generation;
    m_running = false;
    auto stopped = std::move(m_stopped);
    platform::ViewAnimation::removeAnimations(this);
    if (stopped) stopped(false);
}

// ---------------------------------------------------------------------------

SpinerLayer::SpinerLayer(const QRectF& frame, double ballSize, const QColor& color, QObject* parent)
    : QObject(parent), m_frame(frame), m_color(color), m_rotate(new LayerAnimation(this)),
      m_stroke(new LayerAnimation(this)) {
    // The arc's radius is 1.2 times the ball's radius, so it rings the ball with a gap; a 32 ball
    // gives a radius of 19.2.
    const QPointF centre(frame.width() * 0.5, frame.y() + frame.height() * 0.5);
    const double radius = ballSize * 0.5 * 1.2;
    // Clockwise on screen from the top; a sweep past a full turn draws the full circle.
    const double startDeg = -90;
    // The sweep is converted to degrees and capped at a full turn.
    const double sweepDeg = qMin(360.0, (kSpinnerEndAngle + kPi / 2) * 180 / kPi);
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    // Qt measures arc angles counter-clockwise from three o'clock, so +90 is the top and a
    // negative sweep runs clockwise on screen.
    m_path.arcMoveTo(box, -startDeg);
    m_path.arcTo(box, -startDeg, -sweepDeg);
}

void SpinerLayer::startAnimation() {
    m_hidden = false;
    emit changed();
    // After stopAnimation, m_rotation is 0, so each show starts its turns from the top. The stroke
    // restarts only if it is not already running.
    rotate(m_rotation);
    if (!m_stroke->isRunning()) strokeEndAnimation();
}

void SpinerLayer::rotate(double from) {
    // Repeats without end: each finished turn starts the next from the same value.
    QPointer<SpinerLayer> self(this);
    m_rotate->start(
        kRotationMs, linear(),
        [this, from](double t) {
            // Each turn runs from `from` to 2π in 1000 ms. From 0, that is one full turn per
            // second.
            m_rotation = from + (2 * kPi - from) * t;
            emit changed();
        },
        [self, from](bool finished) {
            // The QPointer guards against the layer being gone. A run that was cut short, or a
            // hidden spinner, ends the repeats.
            if (self && finished && !self->m_hidden) self->rotate(from);
        });
}

void SpinerLayer::stopAnimation() {
    // Set before the stops below: stopping the stroke calls animationDidStop(false), which must
    // see the spinner hidden and not start the next stroke run.
    m_hidden = true;
    m_rotate->stop();
    m_stroke->stop();
    m_rotation = 0;
    m_strokeStart = 0;
    m_strokeEnd = 0;
    m_strokeEndHeld = false;
    emit changed();
}

void SpinerLayer::strokeEndAnimation() {
    m_strokeStart = 0;
    m_stroke->start(
        kStrokeMs, easeOut(),
        [this](double t) {
            m_strokeEnd = t;
            emit changed();
        },
        [this](bool finished) {
            // Only a finished grow run leaves the arc whole for the erase run that follows.
            m_strokeEndHeld = finished;
            animationDidStop(finished);
        });
}

void SpinerLayer::strokeStartAnimation() {
    // If the grow run was cut short, the erase run starts from an empty arc (end 0). The painter
    // then draws nothing, since end does not exceed start.
    m_strokeEnd = m_strokeEndHeld ? 1 : 0;
    m_stroke->start(
        kStrokeMs, easeOut(),
        [this](double t) {
            m_strokeStart = t;
            emit changed();
        },
        [this](bool finished) {
            m_strokeStart = 0; // removed on completion
            m_strokeEndHeld = false;
            animationDidStop(finished);
        });
}

// Completions that were cut short also alternate, unless the spinner is hidden.
void SpinerLayer::animationDidStop(bool finished) {
    Q_UNUSED(finished)
    if (m_hidden) return;
    // The two stroke runs take turns: the arc grows, then is erased from its start.
    if (m_strokeEndHeld)
        strokeStartAnimation();
    else
        strokeEndAnimation();
}

// ---------------------------------------------------------------------------

CircleLayer::CircleLayer(double size, double moveUpDist_, const QRectF& superViewFrame, const QColor& color,
                         QObject* parent)
    : QObject(parent), moveUpDist(moveUpDist_),
      m_frame(0, 0, superViewFrame.width(), superViewFrame.height()), m_color(color),
      m_move(new LayerAnimation(this)) {
    // The circle is centred in the holder square, and the spinner's square frame, the holder's
    // height on each side, coincides with it.
    m_path.addEllipse(m_frame.center(), size * 0.5, size * 0.5);
    m_spiner =
        new SpinerLayer(QRectF(0, 0, superViewFrame.height(), superViewFrame.height()), size, color, this);
    connect(m_spiner, &SpinerLayer::changed, this, &CircleLayer::changed);
}

void CircleLayer::startAnimation() {
    moveUp(moveUpDist);
    m_spiner->startAnimation();
}

void CircleLayer::endAnimation(std::function<void()> block) {
    m_spiner->stopAnimation();
    moveDown(moveUpDist);
    didEndAnimation = std::move(block);
}

void CircleLayer::moveUp(double distance) {
    // Held at its end; reports to nobody.
    m_move->start(ms(upDuration), timeFunc, [this, distance](double t) {
        m_offsetY = -distance * t;
        emit changed();
    });
}

void CircleLayer::moveDown(double distance) {
    QPointer<CircleLayer> self(this);
    m_move->start(
        ms(upDuration), timeFunc,
        [this, distance](double t) {
            // Goes from -distance back to 0.
            m_offsetY = -distance + distance * t;
            emit changed();
        },
        [self](bool finished) {
            if (self) self->animationDidStop(finished);
        });
}

void CircleLayer::animationDidStop(bool finished) {
    Q_UNUSED(finished)
    if (didEndAnimation) didEndAnimation();
}

// ---------------------------------------------------------------------------

BallView::BallView(const QRectF& frame, double circleSize, const QEasingCurve& timingFunc,
                   double moveUpDuration, double moveUpDist, const QColor& color, QWidget* parent)
    : QWidget(parent), upDuration(moveUpDuration), timeFunc(timingFunc), m_frame(frame) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The ball's centre sits one radius below the strip's bottom, so it starts just under its
    // strip and rises by moveUpDist. With the defaults (strip height 50, ball 32), the centre is
    // at y 66; after rising 38.5 it is at 27.5.
    const QPointF centre(frame.width() * 0.5, frame.height() + circleSize * 0.5);
    m_holder = QRectF(centre.x() - moveUpDist / 2, centre.y() - moveUpDist / 2, moveUpDist, moveUpDist);
    m_circle = new CircleLayer(circleSize, moveUpDist, m_holder, color, this);
    m_circle->upDuration = moveUpDuration;
    m_circle->timeFunc = timingFunc;
    connect(m_circle, &CircleLayer::changed, this, qOverload<>(&QWidget::update));
}

void BallView::startAnimation() {
    m_circle->startAnimation();
}

void BallView::endAnimation(std::function<void()> block) {
    m_circle->endAnimation(std::move(block));
}

void BallView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The circle path and the spinner frame are both in holder coordinates, moved by the circle's
    // current vertical offset.
    p.translate(m_holder.topLeft() + QPointF(0, m_circle->offsetY()));
    p.setPen(Qt::NoPen);
    p.setBrush(palette::Drop);
    p.drawPath(m_circle->path());
    const SpinerLayer* s = m_circle->spiner();
    if (s->isHidden() || s->strokeEnd() <= s->strokeStart()) return;
    // Rotates about the spinner frame's centre, converting radians to degrees.
    const QPointF pivot = s->frame().center();
    p.translate(pivot);
    p.rotate(s->rotation() * 180 / kPi);
    p.translate(-pivot);
    const QPainterPath full = s->path();
    QPainterPath part;
    // Samples the arc at 65 points between the start and end fractions of its length. For example,
    // start 0.25 and end 1 trace from a quarter of the way along to the end.
    const int steps = 64;
    for (int i = 0; i <= steps; ++i) {
        const double at = s->strokeStart() + (s->strokeEnd() - s->strokeStart()) * i / steps;
        const QPointF point = full.pointAtPercent(qBound(0.0, at, 1.0));
        if (i == 0)
            part.moveTo(point);
        else
            part.lineTo(point);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(s->color(), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(part);
}

// ---------------------------------------------------------------------------

WaveView::WaveView(const QRectF& frame, double bounceDuration_, QWidget* parent)
    : QWidget(parent), bounceDuration(bounceDuration_), m_frame(frame), m_bounce(new LayerAnimation(this)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void WaveView::setWaveAlpha(double alpha) {
    m_alpha = alpha;
    update();
}

void WaveView::show(double x, double y) {
    m_shownX = x;
    m_shownY = y;
    update();
}

void WaveView::wave(double y) {
    // While the release bounce runs, scroll updates are ignored so they do not fight its frames.
    if (m_bounce->isRunning()) return; // the bounce is drawn over the shape until it ends
    show(0, y);
}

QPainterPath WaveView::wavePath(double amountX, double amountY) const {
    const double w = m_frame.width();
    const double h = m_frame.height();
    // A closed shape: up the left side, a quadratic curve across the top bent towards (w/2 +
    // amountX, amountY), then down the right side. With amountY 20, the top's midpoint dips to 10,
    // since a quadratic curve reaches half its control point's offset there.
    QPainterPath path(QPointF(0, h));
    path.lineTo(0, 0);
    path.quadTo(QPointF(w * 0.5 + amountX, amountY), QPointF(w, 0));
    path.lineTo(w, h);
    return path;
}

// The bounce starts, and through didEndPull the ball appears and rises, at the same moment.
void WaveView::didRelease(double amountX, double amountY) {
    boundAnimation(amountX, amountY);
    if (didEndPull) didEndPull();
}

void WaveView::boundAnimation(double positionX, double positionY) {
    QPointer<WaveView> self(this);
    m_bounce->start(
        ms(bounceDuration), easeIn(),
        [this, positionX, positionY](double t) {
            // Spreads t over the 5 keyframe gaps. At t 0.5, `at` is 2.5 and i is 2, so f = 0.4 +
            // (-0.3 - 0.4) * 0.5 = 0.05. Capping i at 4 makes t 1 land exactly on the last factor,
            // 0.
            const double at = qBound(0.0, t, 1.0) * (kBounceFactors.size() - 1);
            const auto i = qMin<size_t>(size_t(at), kBounceFactors.size() - 2);
            const double local = at - double(i);
            const double f = kBounceFactors[i] + (kBounceFactors[i + 1] - kBounceFactors[i]) * local;
            show(positionX * f, positionY * f);
        },
        [self](bool finished) {
            if (self) self->animationDidStop(finished);
        });
}

void WaveView::animationDidStop(bool finished) {
    Q_UNUSED(finished)
    show(0, 0);
}

void WaveView::paintEvent(QPaintEvent*) {
    // Clamped because the scroll handler's alpha is negative for pulls under the threshold, e.g.
    // (5 - 8) / 45.
    const double alpha = qBound(0.0, m_alpha, 1.0);
    if (alpha <= 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(alpha);
    // The gradient runs from white at the strip's top to the drop colour at its bottom.
    QLinearGradient gradient(0, 0, 0, m_frame.height());
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, palette::Drop);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawPath(wavePath(m_shownX, m_shownY));
}

// ---------------------------------------------------------------------------

QRectF BounceView::drawingArea(double width) {
    // Spans from the top of the ball strip (-81) to 8 below the bounce view's top, 89 high.
    return QRectF(0, kBallViewY, width, -kBallViewY + kDrawingBelowTop);
}

BounceView::BounceView(const QRectF& frame, double bounceDuration, double ballSize,
                       const QEasingCurve& ballMoveTimingFunc, double moveUpDuration, double moveUpDist,
                       QWidget* parent)
    : QWidget(parent), m_frame(frame) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Both strips take the screen's width, not the frame's.
    const double w = platform::Screen::width();
    const QRectF area = drawingArea(w);
    const QRectF ballFrame(0, kBallViewY, w, kBallViewHeight);
    m_ballView = new BallView(ballFrame, ballSize, ballMoveTimingFunc, moveUpDuration, moveUpDist,
                              palette::Drop, this);
    // The widget reaches to the bottom of the drawing area, for the ball below its frame.
    m_ballView->setGeometry(widgetRect(QRectF(0, kBallViewY, w, area.bottom() - kBallViewY), area));
    m_ballView->hide();
    // The wave strip is as wide as the ball strip, half its height, and ends at the bounce view's
    // top.
    const QRectF waveFrame(0, kWaveViewY, ballFrame.width(), ballFrame.height() * 0.5);
    m_waveView = new WaveView(waveFrame, bounceDuration, this);
    m_waveView->setGeometry(widgetRect(waveFrame, area));
    m_waveView->setWaveAlpha(0);
    QPointer<BallView> ball(m_ballView);
    m_waveView->didEndPull = [ball] {
        if (!ball) return;
        ball->show();
        ball->startAnimation();
    };
}

void BounceView::wave(double y) {
    m_waveView->wave(y);
}

void BounceView::waveAlpha(double alpha) {
    m_waveView->setWaveAlpha(alpha);
}

void BounceView::didRelease(double y) {
    // Release bends the wave only vertically.
    m_waveView->didRelease(0, y);
}

void BounceView::endingAnimation(std::function<void()> block) {
    m_ballView->endAnimation(std::move(block));
}

// ---------------------------------------------------------------------------

QEasingCurve SpringfoldWrapper::defaultBallTimingFunction() {
    // The second control point's y of 1.61 makes the ball overshoot its raised position before
    // settling.
    return cubic({0.49, 0.13}, {0.29, 1.61});
}

SpringfoldWrapper::SpringfoldWrapper(platform::ScrollView* scrollView)
    : SpringfoldWrapper(scrollView, kDefaultBounceDuration, kDefaultBallSize, defaultBallTimingFunction(),
                        kDefaultMoveUpDuration, kDefaultPullDistance, kDefaultBendDistance, nullptr) {}

SpringfoldWrapper::SpringfoldWrapper(platform::ScrollView* scrollView, double bounceDuration, double ballSize,
                                     const QEasingCurve& ballMoveTimingFunc, double moveUpDuration,
                                     double pullDistance, double bendDistance,
                                     std::function<void()> didPullToRefresh)
    : m_pullDist(pullDistance), m_bendDist(bendDistance), m_stopPos(pullDistance + bendDistance),
      m_didPullToRefresh(std::move(didPullToRefresh)), m_scrollView(scrollView) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Half the ball plus half the pull distance: 16 + 22.5 = 38.5 with the defaults.
    const double moveUpDist = ballSize * 0.5 + pullDistance * 0.5;
    const QRectF frame = scrollView ? QRectF(scrollView->geometry()) : QRectF();
    m_bounceView =
        new BounceView(frame, bounceDuration, ballSize, ballMoveTimingFunc, moveUpDuration, moveUpDist);
    if (!scrollView) return;
    // Added with an empty frame; placeBounceView gives it the drawing area just after.
    scrollView->addSubview(m_bounceView, QRectF());
    placeBounceView();
    connect(scrollView, &platform::ScrollView::contentOffsetChanged, this,
            &SpringfoldWrapper::scrollViewDidScroll);
    // A new drag may pull for a refresh again.
    connect(scrollView, &platform::ScrollView::draggingEnded, this, [this] { m_pullUsed = false; });
    // Applies the offset the list already has.
    scrollViewDidScroll();
}

SpringfoldWrapper::~SpringfoldWrapper() {
    // Cancels a pending inset restore before the view it would touch is deleted.
    platform::Scheduler::instance().cancel(m_insetTask);
    delete m_bounceView;
}

void SpringfoldWrapper::placeBounceView() {
    if (!m_scrollView || !m_bounceView) return;
    const QRectF frame = m_bounceView->frame();
    const QRectF area = BounceView::drawingArea(platform::Screen::width());
    // The drawing area shifted by the bounce view's frame origin. With the frame top at 0, it
    // covers -81 to +8 around the content top.
    m_scrollView->setSubviewFrame(m_bounceView, area.translated(frame.x(), frame.y()));
    // Keeps the effect beneath the list's other subviews.
    m_bounceView->lower();
}

void SpringfoldWrapper::scrollViewDidScroll() {
    if (!m_scrollView || !m_bounceView) return;
    const double y = m_scrollView->contentOffset().y();
    // Offsets at or below the top are no pull, and during a refresh the effect is left to the
    // refresh.
    if (y >= 0 || m_isRefreshing) return;
    const double pull = -y;
    // With the defaults, pull distance 45 and stop position 85: under 45 the wave fades in (alpha
    // 0 at 8, 0.82 at 45); from 45 to 85 it bends by pull - 45, up to 40; beyond 85 a refresh
    // starts. A pull of exactly 85 does nothing.
    if (pull < m_pullDist) {
        m_bounceView->waveAlpha((pull - kWaveThreshold) / m_pullDist);
        m_bounceView->wave(0);
    } else if (pull < m_stopPos) {
        m_bounceView->wave(pull - m_pullDist);
    } else if (pull > m_stopPos) {
        // The component's own scroll back after a refresh is no pull, however
        // far beyond the stop position it starts.
        if (m_scrollingBack && !m_scrollView->isTracking() && !m_scrollView->isDragging()) return;
        // One pull is one refresh: a refresh that ended while the finger still
        // holds the list down starts none again, nor does the spring back
        // after the finger lets go.
        if (m_pullUsed || m_scrollView->isDecelerating()) return;
        // A wheel turned past the top only scrolls: only a pointer pulls.
        if (m_scrollView->dragSource() == platform::ScrollView::DragSource::Wheel) return;
        startRefresh();
    }
}

void SpringfoldWrapper::startRefresh() {
    m_isRefreshing = true;
    m_scrollingBack = false;
    // Marked as used only under a finger; draggingEnded clears it for the next pull.
    m_pullUsed = m_scrollView->isDragging();
    // A restore still pending from the previous refresh would otherwise drop the inset in the
    // middle of this one.
    platform::Scheduler::instance().cancel(m_insetTask);
    m_insetTask = 0;
    // The list's own inset comes back when the refresh is over; only the top
    // changes meanwhile.
    if (!m_holdsInset) {
        m_ownInset = m_scrollView->contentInset();
        m_holdsInset = true;
    }
    // A top inset of stopPos (85 by default) keeps the list resting below the ball during the
    // refresh.
    m_scrollView->setContentInset(
        QMarginsF(m_ownInset.left(), m_stopPos, m_ownInset.right(), m_ownInset.bottom()));
    QRectF frame = m_bounceView->frame();
    frame.moveTop(0);
    m_bounceView->setFrame(frame);
    placeBounceView();
    // The wave is shown at full bend (stopPos - pullDist, 40 by default), then the bounce is
    // released from there.
    m_bounceView->wave(m_stopPos - m_pullDist);
    m_bounceView->didRelease(m_stopPos - m_pullDist);
    if (m_didPullToRefresh) m_didPullToRefresh();
}

void SpringfoldWrapper::stopLoadingAnimation() {
    // Calls when no refresh is running do nothing.
    if (!m_isRefreshing || !m_bounceView) return;
    m_isRefreshing = false;
    QPointer<SpringfoldWrapper> self(this);
    // The block runs when the ball finishes sinking or when its descent is cut off.
    m_bounceView->endingAnimation([self] {
        // A refresh that started again while the ball was sinking keeps the ball and the room.
        if (!self || self->m_isRefreshing) return;
        self->m_bounceView->ballView()->hide();
        if (!self->m_scrollView) return;
        const QPointF offset = self->m_scrollView->contentOffset();
        self->m_scrollingBack = true;
        // Under a finger the list stays where it is held; letting go springs
        // it back to rest.
        self->m_scrolledBack = !self->m_scrollView->isDragging();
        if (self->m_scrolledBack)
            self->m_scrollView->setContentOffset(QPointF(offset.x(), offset.y() + self->m_stopPos), true);
        // The inset comes back 300 ms later. Passing `self` as the task's context ties the task to
        // the wrapper's lifetime.
        self->m_insetTask = platform::Scheduler::instance().postAfter(
            kInsetResetDelayMs, [self] { self->restoreInset(); }, self);
    });
}

void SpringfoldWrapper::restoreInset() {
    m_insetTask = 0;
    m_scrollingBack = false;
    // Nothing to restore if no inset was captured or the list is gone.
    if (!m_holdsInset || !m_scrollView) return;
    m_holdsInset = false;
    m_scrollView->setContentInset(m_ownInset);
    // A list that was held when the refresh ended, and let go while the room
    // was still kept, came to rest in it: it goes back to its own top.
    const QPointF offset = m_scrollView->contentOffset();
    // The list's own resting offset. With a top inset of 0, a list let go at -30 scrolls back to
    // 0.
    const double top = -m_ownInset.top();
    // m_scrolledBack false means stopLoadingAnimation left the list where a finger held it, so it
    // is returned here once released.
    if (!m_scrolledBack && !m_scrollView->isDragging() && offset.y() < top) {
        m_scrollingBack = true;
        m_scrollView->setContentOffset(QPointF(offset.x(), top), true);
    }
}
