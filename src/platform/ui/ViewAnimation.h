#pragma once

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QVariant>
#include <functional>

class QWidget;

namespace platform {

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// View animations as the screens describe them: a block sets the final values
// of animatable properties and they move there over the duration. Animations
// are additive: a property keeps its latest value as its model value (what
// the getters return), and every running animation adds a decaying offset to
// it, so a second animation of the same property blends with the first
// instead of cutting it off. The completion learns whether the animation ran
// to its end: it gets false when removeAnimations() took its properties away
// or a target was destroyed. A completion runs only while `context` (when
// given) is alive.
//
// Timing: normally each animation is a QAbstractAnimation on Qt's animation
// timer. While platform::Scheduler is in manual mode, animations follow the
// manual clock instead: Scheduler::advance() moves them in 16 ms frames, so
// tests check durations and delays without waiting.
class ViewAnimation {
public:
    using Block = std::function<void()>;
    using Completion = std::function<void(bool finished)>;

    static void animate(int durationMs, const Block& animations, Completion completion = {},
                        QObject* context = nullptr);
    static void animate(int durationMs, int delayMs, AnimationCurve curve, const Block& animations,
                        Completion completion = {}, QObject* context = nullptr);
    // A damped spring that settles within the duration; the velocity is in
    // distances per second, as the screens give it.
    static void animateSpring(int durationMs, int delayMs, qreal dampingRatio, qreal initialVelocity,
                              const Block& animations, Completion completion = {},
                              QObject* context = nullptr);

    // Stops every animation of the target's properties, which jump to their
    // model values; the animations concerned report finished = false.
    static void removeAnimations(QObject* target);
    static bool isAnimating(const QObject* target);
    static int runningCount();

    // The primitive under every animatable property. Inside an animation block
    // the change is animated from the property's model value (or `current`
    // when it has none yet) to `to`; outside one the model value becomes `to`
    // at once. `apply` shows a value (double, QPointF, QSizeF, QRect, QRectF
    // or QColor).
    using Apply = std::function<void(const QVariant&)>;
    static void setValue(QObject* target, const QByteArray& key, const QVariant& current, const QVariant& to,
                         const Apply& apply);
    // The latest value set for the property, or `fallback` when none is held.
    static QVariant modelValue(const QObject* target, const QByteArray& key, const QVariant& fallback);
};

// Animatable view properties. Opacity covers the children too; the scale is
// uniform about the view's centre and also scales what the children draw.
qreal alpha(const QWidget* view);
void setAlpha(QWidget* view, qreal alpha);
qreal scale(const QWidget* view);
void setScale(QWidget* view, qreal scale);
QRect frame(const QWidget* view);
void setFrame(QWidget* view, const QRect& frame);

// A view that is not interactive, or nearly transparent (alpha below 0.01),
// lets clicks through to what lies below it, children included.
void setUserInteractionEnabled(QWidget* view, bool enabled);
bool isUserInteractionEnabled(const QWidget* view);

} // namespace platform
