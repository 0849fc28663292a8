/*
 * Animates view properties by blocks whose animations add up. run() opens an AnimationGroup.
 * Inside its block, each setValue() records a Track holding the offset from the old model value to
 * the new one, and the model takes the new value at once. The singleton Animator shows each
 * property as its model plus each running group's offset times (1 - progress), so overlapping
 * groups sum and settle smoothly. Groups advance by QAbstractAnimation's timer or, under a manual
 * Scheduler, through frame(). finish() drops a group's tracks, frees properties left with none and
 * calls the completion unless its context has died.
 */
#include "platform/ui/ViewAnimation.h"

#include "platform/base/LifetimeGuard.h"
#include "platform/base/Scheduler.h"

#include <QAbstractAnimation>
#include <QColor>
#include <QEasingCurve>
#include <QGraphicsEffect>
#include <QHash>
#include <QPainter>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <array>
#include <cmath>
#include <vector>

namespace platform {
namespace {

// Every animatable value as up to four numbers, so that offsets add up.
struct Vec {
    std::array<double, 4> v{};
    // Count of used entries: 1 for plain numbers, 2 for points and sizes, 4 for rectangles and
    // colours; the rest stay 0.
    int n = 0;
};

Vec toVec(const QVariant& value) {
    Vec r;
    switch (value.typeId()) {
    case QMetaType::QPointF: {
        const QPointF p = value.toPointF();
        r.v = {p.x(), p.y()};
        r.n = 2;
        break;
    }
    case QMetaType::QPoint: {
        const QPoint p = value.toPoint();
        r.v = {double(p.x()), double(p.y())};
        r.n = 2;
        break;
    }
    case QMetaType::QSizeF: {
        const QSizeF s = value.toSizeF();
        r.v = {s.width(), s.height()};
        r.n = 2;
        break;
    }
    case QMetaType::QRect:
    case QMetaType::QRectF: {
        const QRectF f = value.toRectF();
        r.v = {f.x(), f.y(), f.width(), f.height()};
        r.n = 4;
        break;
    }
    case QMetaType::QColor: {
        const QColor c = value.value<QColor>();
        r.v = {c.redF(), c.greenF(), c.blueF(), c.alphaF()};
        r.n = 4;
        break;
    }
    default:
        // Any other type is taken as a single number.
        r.v = {value.toDouble()};
        r.n = 1;
    }
    return r;
}

QVariant fromVec(const Vec& vec, int typeId) {
    const auto& v = vec.v;
    switch (typeId) {
    case QMetaType::QPointF:
        return QPointF(v[0], v[1]);
    case QMetaType::QPoint:
        // Integer types are rounded: (10.4, 20.6) becomes QPoint(10, 21).
        return QPoint(qRound(v[0]), qRound(v[1]));
    case QMetaType::QSizeF:
        return QSizeF(v[0], v[1]);
    case QMetaType::QRect:
        return QRect(qRound(v[0]), qRound(v[1]), qRound(v[2]), qRound(v[3]));
    case QMetaType::QRectF:
        return QRectF(v[0], v[1], v[2], v[3]);
    case QMetaType::QColor:
        // Channels are clamped because a spring may overshoot past 0 or 1.
        return QColor::fromRgbF(float(qBound(0.0, v[0], 1.0)), float(qBound(0.0, v[1], 1.0)),
                                float(qBound(0.0, v[2], 1.0)), float(qBound(0.0, v[3], 1.0)));
    default:
        return v[0];
    }
}

QEasingCurve bezier(QPointF c1, QPointF c2) {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // One cubic segment from (0, 0) to (1, 1) with the two given control points.
    curve.addCubicBezierSegment(c1, c2, QPointF(1, 1));
    return curve;
}

// The platform's own timing curves.
const QEasingCurve& easing(AnimationCurve curve) {
    static const QEasingCurve inOut = bezier({0.42, 0}, {0.58, 1});
    static const QEasingCurve in = bezier({0.42, 0}, {1, 1});
    static const QEasingCurve out = bezier({0, 0}, {0.58, 1});
    static const QEasingCurve linear(QEasingCurve::Linear);
    switch (curve) {
    case AnimationCurve::EaseIn:
        return in;
    case AnimationCurve::EaseOut:
        return out;
    case AnimationCurve::Linear:
        return linear;
    // EaseInOut and any other value use the ease-in-out curve.
    default:
        return inOut;
    }
}

// Position of a damped spring released at 0 towards 1, at time t in [0, 1] of
// the duration; the stiffness is chosen so that it has settled at t = 1.
double springProgress(double t, double damping, double velocity) {
    if (t >= 1) return 1;
    // The floor keeps 7 / damping finite.
    damping = qMax(0.01, damping);
    if (damping < 1) {
        // With w0 = 7 / damping the envelope is exp(-7t), about 0.0009 at t = 1. At t = 0 both
        // branches have value 0 and slope `velocity`.
        const double w0 = 7.0 / damping;
        const double wd = w0 * std::sqrt(1 - damping * damping);
        const double decay = std::exp(-damping * w0 * t);
        return 1 - decay * (std::cos(wd * t) + (damping * w0 - velocity) / wd * std::sin(wd * t));
    }
    // Critical damping is used for any ratio of 1 or more; at t = 1, exp(-10) leaves a remainder
    // of order 1e-4 that the early return drops.
    const double w0 = 10.0;
    return 1 - std::exp(-w0 * t) * (1 + (w0 - velocity) * t);
}

class AnimationGroup;

struct Property {
    // Compared only as a key and never dereferenced.
    const QObject* raw = nullptr; // the hash key, also after the target died
    QPointer<QObject> target;
    QByteArray key;
    int typeId = QMetaType::Double;
    // The value last set, which is what the property settles on.
    Vec model;
    ViewAnimation::Apply apply;
    // Tracks in open or running groups that refer to this property; at 0 the property is deleted.
    int tracks = 0;
};

struct Track {
    Property* property;
    // A fade from alpha 1 to 0 has a delta of 1, so the shown value is 0 + 1 × (1 - progress).
    Vec delta; // from - to
};

class Animator;

class AnimationGroup : public QAbstractAnimation {
public:
    int delayMs = 0;
    int durationMs = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    bool spring = false;
    double damping = 1;
    double velocity = 0; // in distances per duration
    std::vector<Track> tracks;
    ViewAnimation::Completion completion;
    LifetimeGuard guard;
    const QObject* contextObject = nullptr;
    bool interrupted = false;
    bool finished = false;
    // Scheduler time at which the group started.
    qint64 manualStart = -1; // manual clock start, -1 in real mode
    double progress = 0;

    int duration() const override { return delayMs + durationMs; }

    // 1 before the delay ends and 0 at the end; a spring's overshoot makes it negative, which
    // carries the value past the model.
    double offsetFactor() const { return 1 - progress; }

protected:
    void updateCurrentTime(int t) override;
};

class Animator : public Scheduler::FrameClient {
public:
    static Animator& instance() {
        static Animator a;
        return a;
    }

    // A stack: a run() inside a block pushes another group, and setValue() adds to the innermost
    // one.
    std::vector<AnimationGroup*> open;    // groups whose block is running
    std::vector<AnimationGroup*> running; // started, not finished
    QHash<QPair<const QObject*, QByteArray>, Property*> properties;
    QHash<const QObject*, QMetaObject::Connection> watched;

    Animator() { Scheduler::instance().setFrameClient(this); }

    Property* property(const QObject* target, const QByteArray& key) const {
        return properties.value({target, key}, nullptr);
    }

    void show(Property* p) {
        if (!p->target) return;
        Vec value = p->model;
        // Groups still in their delay have progress 0 and add the whole offset, which holds the
        // old value. A group that set the property twice adds both tracks.
        for (AnimationGroup* g : running) {
            const double f = g->offsetFactor();
            for (const Track& t : g->tracks)
                if (t.property == p)
                    for (int i = 0; i < value.n; ++i)
                        value.v[i] += t.delta.v[i] * f;
        }
        p->apply(fromVec(value, p->typeId));
    }

    void watch(QObject* target) {
        if (watched.contains(target)) return;
        // Only one destroyed connection is made per target.
        watched.insert(target, QObject::connect(target, &QObject::destroyed, [this, target] {
                           watched.remove(target);
                           // This may run before the groups' own guards hear of it:
                           // a completion for the target must not reach it.
                           for (AnimationGroup* g : running)
                               if (g->contextObject == target) g->completion = {};
                           // The target is dying, so no value is shown on it.
                           dropTarget(target, false);
                       }));
    }

    // Takes every animation off the target's properties; shows the model
    // values when the target is still alive.
    void dropTarget(const QObject* target, bool showModel) {
        std::vector<AnimationGroup*> touched;
        for (AnimationGroup* g : running) {
            const auto before = g->tracks.size();
            std::erase_if(g->tracks, [&](const Track& t) {
                if (t.property->raw != target) return false;
                --t.property->tracks;
                return true;
            });
            if (g->tracks.size() != before) {
                // Groups that lose tracks are marked, so their completion gets false.
                g->interrupted = true;
                touched.push_back(g);
            }
        }
        for (auto it = properties.begin(); it != properties.end();) {
            Property* p = it.value();
            // Properties still counted by tracks in an open group are kept.
            if (it.key().first == target && p->tracks == 0) {
                if (showModel && p->target) p->apply(fromVec(p->model, p->typeId));
                delete p;
                it = properties.erase(it);
            } else {
                ++it;
            }
        }
        // Finishing happens after the loops because finish() removes groups from `running`.
        for (AnimationGroup* g : touched)
            if (g->tracks.empty()) finish(g);
    }

    void start(AnimationGroup* g) {
        // The group joins `running` first, so runningCount() includes an empty group until its
        // posted finish.
        running.push_back(g);
        if (g->tracks.empty()) {
            // Nothing to move: the completion still comes, on the next turn.
            g->progress = 1;
            Scheduler::instance().post([this, g] { finish(g); });
            return;
        }
        if (Scheduler::instance().isManual()) {
            g->manualStart = Scheduler::instance().nowMs();
            Scheduler::instance().setFramesRequested(true);
        } else {
            // finish() is guarded by `finished`, so this signal and a drop through dropTarget()
            // can both reach it.
            QObject::connect(g, &QAbstractAnimation::finished, [this, g] { finish(g); });
            g->start();
        }
    }

    void finish(AnimationGroup* g) {
        if (g->finished) return;
        g->finished = true;
        g->progress = 1;
        // The group is out of `running` before show(), so its own offset no longer adds to the
        // values shown.
        std::erase(running, g);
        for (const Track& t : g->tracks) {
            Property* p = t.property;
            --p->tracks;
            show(p);
            if (p->tracks == 0) {
                properties.remove({p->raw, p->key});
                delete p;
            }
        }
        g->tracks.clear();
        // Frames stay requested while any manually clocked group is running.
        if (running.empty() || std::none_of(running.begin(), running.end(),
                                            [](AnimationGroup* r) { return r->manualStart >= 0; }))
            Scheduler::instance().setFramesRequested(false);
        const bool ok = !g->interrupted;
        // The completion is taken out and called last, after all state is settled, so it may start
        // new animations.
        auto completion = std::move(g->completion);
        const bool contextGone = !g->guard.alive();
        g->stop();
        g->deleteLater();
        if (completion && !contextGone) completion(ok);
    }

    void frame(qint64 nowMs) override {
        // The loops work on a copy because finish() edits `running`.
        const std::vector<AnimationGroup*> groups = running;
        for (AnimationGroup* g : groups) {
            if (g->manualStart < 0 || g->finished || g->tracks.empty()) continue;
            const qint64 elapsed = nowMs - g->manualStart;
            // Time is clamped to the duration, so the last frame shows the end progress.
            g->setCurrentTime(int(qMin<qint64>(elapsed, g->duration())));
        }
        // Groups whose duration has passed are finished in a second pass, after every group has
        // drawn this frame.
        for (AnimationGroup* g : groups)
            if (g->manualStart >= 0 && !g->finished && !g->tracks.empty() &&
                nowMs - g->manualStart >= g->duration())
                finish(g);
    }

    void reset() override {
        // Ends every group without its completion and puts each live target at its model value.
        const std::vector<AnimationGroup*> groups = running;
        running.clear();
        for (AnimationGroup* g : groups) {
            g->finished = true;
            g->stop();
            g->deleteLater();
        }
        for (Property* p : std::as_const(properties)) {
            if (p->target) p->apply(fromVec(p->model, p->typeId));
            delete p;
        }
        properties.clear();
        Scheduler::instance().setFramesRequested(false);
    }
};

void AnimationGroup::updateCurrentTime(int t) {
    if (finished || t < delayMs) return;
    // x is the time past the delay as a fraction of the duration: a delay of 100, a duration of
    // 200 and t = 200 give 0.5. A zero duration jumps to 1.
    const double x = durationMs > 0 ? double(t - delayMs) / durationMs : 1.0;
    // The spring gets the raw x, since it returns 1 from x = 1 on; curves need x clamped to 1.
    progress = spring ? springProgress(x, damping, velocity) : easing(curve).valueForProgress(qMin(1.0, x));
    Animator& a = Animator::instance();
    for (const Track& tr : tracks)
        a.show(tr.property);
}

void run(int durationMs, int delayMs, AnimationCurve curve, bool spring, qreal damping, qreal velocity,
         const ViewAnimation::Block& animations, ViewAnimation::Completion completion, QObject* context) {
    Animator& a = Animator::instance();
    auto* g = new AnimationGroup;
    g->durationMs = qMax(0, durationMs);
    g->delayMs = qMax(0, delayMs);
    g->curve = curve;
    g->spring = spring;
    g->damping = damping;
    // Converts a per-second velocity into distances per duration: 2 with 500 ms gives 1.
    g->velocity = velocity * g->durationMs / 1000.0;
    g->completion = std::move(completion);
    g->guard = LifetimeGuard(context);
    g->contextObject = context;
    a.open.push_back(g);
    // The block runs at once, between push and pop, so only its own setValue() calls land in this
    // group.
    if (animations) animations();
    a.open.pop_back();
    a.start(g);
}

// Draws a widget and its children with an opacity and a scale about its centre.
class ViewEffect : public QGraphicsEffect {
public:
    using QGraphicsEffect::QGraphicsEffect;
    qreal opacity = 1;
    qreal scale = 1;

    QRectF boundingRectFor(const QRectF& r) const override {
        // A scale of 1 or less stays inside the widget; a larger one grows about the centre:
        // 100×50 at 1.2 gives 120×60.
        if (scale <= 1) return r;
        const QPointF c = r.center();
        return QRectF(c.x() - r.width() * scale / 2, c.y() - r.height() * scale / 2, r.width() * scale,
                      r.height() * scale);
    }

    // Repaints the view's new frame only. Qt asks boundingRectFor() afresh
    // whenever it repaints a widget, so the rectangle is not announced with
    // updateBoundingRect(): that repaints the whole parent on every frame, and
    // in a window holding a web view Qt then paints a translucent view (a
    // share panel) over what it left on the screen instead of over the opaque
    // views beneath it, which turns it white. What the last frame drew beyond
    // the new one is repainted by showEffect().
    void changed() { update(); }

    // Where the view's last frame may have drawn, in its parent's coordinates:
    // a scaled frame reaches past the view's own rectangle, and an edge drawn
    // there smoothly takes a pixel more.
    QRect drawnArea(const QWidget* view) const {
        return boundingRectFor(QRectF(QPointF(), QSizeF(view->size())))
            .translated(view->pos())
            .toAlignedRect()
            .adjusted(-1, -1, 1, 1);
    }

protected:
    void draw(QPainter* painter) override {
        if (opacity <= 0 || scale <= 0) return;
        // Drawing with no change skips the offscreen pixmap.
        if (opacity >= 1 && scale == 1) {
            drawSource(painter);
            return;
        }
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
        painter->save();
        // Multiplies with the painter's opacity, so a translucent parent stays translucent.
        painter->setOpacity(painter->opacity() * opacity);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->translate(centre);
        painter->scale(scale, scale);
        painter->translate(-centre);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }
};

ViewEffect* effectOf(const QWidget* view) {
    return dynamic_cast<ViewEffect*>(view->graphicsEffect());
}

void updateInteraction(QWidget* view) {
    // A widget without the property counts as enabled.
    const bool enabled = view->property("platform_interaction").value<bool>() ||
                         !view->property("platform_interaction").isValid();
    const ViewEffect* e = effectOf(view);
    // A view at almost zero opacity lets mouse events pass to what lies beneath.
    const bool visible = !e || e->opacity >= 0.01;
    view->setAttribute(Qt::WA_TransparentForMouseEvents, !(enabled && visible));
}

// Repaints `area` of `host` (in its coordinates) with everything in it but
// `except`. An update of the host alone leaves out its opaque children: Qt
// counts on them to repaint themselves.
void repaintUnder(QWidget* host, const QRect& area, const QWidget* except) {
    host->update(area);
    for (QObject* child : host->children()) {
        if (!child->isWidgetType() || child == except) continue;
        auto* w = static_cast<QWidget*>(child);
        // Windows and hidden widgets draw nothing in this area.
        if (w->isWindow() || !w->isVisible()) continue;
        const QRect part = area & w->geometry();
        // The area is converted into the child's coordinates before recursing.
        if (!part.isEmpty()) repaintUnder(w, part.translated(-w->pos()), except);
    }
}

void showEffect(QWidget* view, qreal opacity, qreal scale) {
    ViewEffect* e = effectOf(view);
    // Qt repaints where a view's new frame goes, not all that the last frame
    // drew beyond it: that is repainted here, or the frame's edges stay on the
    // screen after the animation.
    QWidget* parent = view->parentWidget();
    // Only a scaled frame, old or new, can have drawn beyond the view's rectangle.
    const bool resized = e && (e->scale != 1 || scale != 1);
    // Measured before the effect changes, so it covers the area the last frame drew.
    const QRect drawn = resized && parent && view->isVisible() ? e->drawnArea(view) : QRect();
    if (opacity >= 1 && scale == 1) {
        // Removing the effect lets the view paint directly once no opacity or scale is left.
        if (e) view->setGraphicsEffect(nullptr);
    } else {
        if (!e) {
            e = new ViewEffect(view);
            view->setGraphicsEffect(e);
        }
        e->opacity = opacity;
        e->scale = scale;
        e->changed();
    }
    if (!drawn.isEmpty()) repaintUnder(parent, drawn, view);
    updateInteraction(view);
}

} // namespace

void ViewAnimation::animate(int durationMs, const Block& animations, Completion completion,
                            QObject* context) {
    run(durationMs, 0, AnimationCurve::EaseInOut, false, 1, 0, animations, std::move(completion), context);
}

void ViewAnimation::animate(int durationMs, int delayMs, AnimationCurve curve, const Block& animations,
                            Completion completion, QObject* context) {
    run(durationMs, delayMs, curve, false, 1, 0, animations, std::move(completion), context);
}

void ViewAnimation::animateSpring(int durationMs, int delayMs, qreal dampingRatio, qreal initialVelocity,
                                  const Block& animations, Completion completion, QObject* context) {
    run(durationMs, delayMs, AnimationCurve::Linear, true, dampingRatio, initialVelocity, animations,
        std::move(completion), context);
}

void ViewAnimation::removeAnimations(QObject* target) {
    // Passing true puts the target at its model (end) values; the groups affected complete with
    // false.
    Animator::instance().dropTarget(target, true);
}

bool ViewAnimation::isAnimating(const QObject* target) {
    const Animator& a = Animator::instance();
    for (auto it = a.properties.begin(); it != a.properties.end(); ++it)
        if (it.key().first == target && it.value()->tracks > 0) return true;
    return false;
}

int ViewAnimation::runningCount() {
    return int(Animator::instance().running.size());
}

void ViewAnimation::setValue(QObject* target, const QByteArray& key, const QVariant& current,
                             const QVariant& to, const Apply& apply) {
    Animator& a = Animator::instance();
    Property* p = a.property(target, key);
    if (a.open.empty()) {
        // Outside a block, a running animation keeps its offsets, and the property settles on the
        // new model value.
        if (p) {
            p->model = toVec(to);
            a.show(p);
        } else {
            apply(to);
        }
        return;
    }
    if (!p) {
        p = new Property;
        p->raw = target;
        p->target = target;
        p->key = key;
        p->typeId = to.typeId();
        // A new property starts from the value the caller reports as current. An existing one
        // starts from its model, so a new animation continues from where earlier ones end.
        p->model = toVec(current);
        a.properties.insert({target, key}, p);
        a.watch(target);
    }
    // The newest apply function replaces the old one; the type is fixed when the property is
    // created.
    p->apply = apply;
    const Vec from = p->model;
    const Vec dest = toVec(to);
    Track t{p, {}};
    t.delta.n = dest.n;
    for (int i = 0; i < dest.n; ++i)
        t.delta.v[i] = from.v[i] - dest.v[i];
    p->model = dest;
    ++p->tracks;
    a.open.back()->tracks.push_back(t);
}

QVariant ViewAnimation::modelValue(const QObject* target, const QByteArray& key, const QVariant& fallback) {
    const Property* p = Animator::instance().property(target, key);
    // While a property is animating, this gives its end value rather than the value on screen.
    return p ? fromVec(p->model, p->typeId) : fallback;
}

qreal alpha(const QWidget* view) {
    const ViewEffect* e = effectOf(view);
    return ViewAnimation::modelValue(view, "alpha", e ? e->opacity : 1.0).toDouble();
}

void setAlpha(QWidget* view, qreal value) {
    const ViewEffect* e = effectOf(view);
    ViewAnimation::setValue(view, "alpha", e ? e->opacity : 1.0, qBound(0.0, value, 1.0),
                            [view](const QVariant& v) {
                                const ViewEffect* e = effectOf(view);
                                showEffect(view, qBound(0.0, v.toDouble(), 1.0), e ? e->scale : 1.0);
                            });
}

qreal scale(const QWidget* view) {
    const ViewEffect* e = effectOf(view);
    return ViewAnimation::modelValue(view, "scale", e ? e->scale : 1.0).toDouble();
}

void setScale(QWidget* view, qreal value) {
    const ViewEffect* e = effectOf(view);
    // As with alpha, the apply keeps the effect's current opacity.
    ViewAnimation::setValue(view, "scale", e ? e->scale : 1.0, value, [view](const QVariant& v) {
        const ViewEffect* e = effectOf(view);
        showEffect(view, e ? e->opacity : 1.0, v.toDouble());
    });
}

QRect frame(const QWidget* view) {
    return ViewAnimation::modelValue(view, "frame", view->geometry()).toRect();
}

void setFrame(QWidget* view, const QRect& value) {
    // Frames are written straight to the geometry, with no graphics effect.
    ViewAnimation::setValue(view, "frame", view->geometry(), value,
                            [view](const QVariant& v) { view->setGeometry(v.toRect()); });
}

void setUserInteractionEnabled(QWidget* view, bool enabled) {
    // Kept as a dynamic property so that updateInteraction() can combine it with the opacity.
    view->setProperty("platform_interaction", enabled);
    updateInteraction(view);
}

bool isUserInteractionEnabled(const QWidget* view) {
    const QVariant v = view->property("platform_interaction");
    return !v.isValid() || v.toBool();
}

} // namespace platform
