/*
 * Builds the pill as two rows in one rounded, clipping view: a loading row whose icon spins
 * through a graphics effect, and a done row kept transparent until needed. setClearStatus resizes
 * and recolours the pill against the screen's right edge. It then springs the rows vertically, so
 * the clipped pill shows one row sliding in while the other leaves. The spin angle is read from
 * the scheduler's clock rather than stored.
 */
#include "LMRClearCacheView.h"

#include "Palette.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/base/Scheduler.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewAnimation.h"

#include <QFontDatabase>
#include <QGraphicsEffect>
#include <QPainter>
#include <numbers>

namespace {

constexpr qint64 kTurnMs = 1000;
constexpr qint64 kFrameMs = 16;

// Draws its widget turned about the centre by an angle that grows with the
// scheduler's clock.
class RotationEffect : public QGraphicsEffect {
public:
    explicit RotationEffect(QObject* parent) : QGraphicsEffect(parent) {
        m_startMs = platform::Scheduler::instance().nowMs();
    }
    double angle() const {
        const qint64 elapsed = platform::Scheduler::instance().nowMs() - m_startMs;
        // The angle comes from elapsed time modulo one turn: 250 ms after the start gives 250/1000
        // of 2π, about 1.57 radians.
        return 2 * std::numbers::pi * double(elapsed % kTurnMs) / kTurnMs;
    }

protected:
    void draw(QPainter* painter) override {
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
        const QRectF source = boundingRectFor(sourceBoundingRect(Qt::LogicalCoordinates));
        const QPointF centre = source.center();
        painter->save();
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        // Translating to the centre, rotating, then translating back turns the pixmap about its
        // centre rather than its top-left corner.
        painter->translate(centre);
        painter->rotate(angle() * 180 / std::numbers::pi);
        painter->translate(-centre);
        painter->drawPixmap(offset, pixmap);
        painter->restore();
    }

private:
    qint64 m_startMs = 0;
};

platform::Label* rowLabel(const QString& text, QWidget* row) {
    auto* label = new platform::Label(text, row);
    label->setFont(palette::boldSystemFont(palette::TextSize::Body));
    label->setTextColor(Qt::white);
    label->setGeometry(35, 7, 54, 15);
    label->sizeToFit();
    return label;
}

platform::ImageView* rowIcon(const char* name, QWidget* row) {
    auto* icon = new platform::ImageView(row);
    icon->setImage(platform::Images::named(QLatin1String(name)));
    icon->setGeometry(10, 8, 15, 15);
    return icon;
}

QWidget* row(QWidget* pill) {
    auto* r = new platform::View(pill);
    // Rows start with an empty frame; setClearStatus gives each row its place before it is shown.
    r->setGeometry(0, 0, 0, 0);
    return r;
}

// Keeps the size and sets x to 0; a y of -37 lies above the 30-high pill, and +37 lies below it.
QRect movedTo(const QRect& rect, int y) {
    return QRect(0, y, rect.width(), rect.height());
}

} // namespace

LMRClearCacheView::LMRClearCacheView(QWidget* parent) : platform::View(parent) {
    // Clipping hides whichever row sits above or below the pill's 30-pixel height.
    setClipsToBounds(true);
    setCornerRadius(8);

    m_loadingView = row(this);
    auto* turning = rowIcon("clear-loading", m_loadingView);
    runRotationsOnView(turning);
    rowLabel(QStringLiteral("清理中..."), m_loadingView);

    m_doneView = row(this);
    platform::setAlpha(m_doneView, 0);
    rowIcon("clear-success", m_doneView);
    rowLabel(QStringLiteral("完成"), m_doneView);
}

void LMRClearCacheView::setClearStatus(ClearStatus status) {
    m_clearStatus = status;
    using platform::Screen;
    switch (status) {
    case LMRClearStatusClearing: {
        // The pill is 100 wide and ends 15 pixels from the screen's right edge.
        platform::setFrame(this, QRect(Screen::width() - 115, 7, 100, 30));
        setBackgroundColor(palette::Clearing);
        // The loading row first jumps to 37 above, then springs down to fill the pill.
        platform::setFrame(m_loadingView, movedTo(platform::frame(m_loadingView), -37));
        const QRect bounds = rect();
        QPointer<QWidget> loading = m_loadingView;
        platform::ViewAnimation::animateSpring(250, 0, 0.8, 0, [loading, bounds] {
            if (loading) platform::setFrame(loading, bounds);
        });
        break;
    }
    case LMRClearStatusDone: {
        // Done is narrower, 80 wide, and still ends 15 pixels from the right edge.
        platform::setFrame(this, QRect(Screen::width() - 95, 7, 80, 30));
        setBackgroundColor(palette::Cleared);
        const QRect bounds = rect();
        platform::setFrame(m_doneView, movedTo(bounds, -37));
        platform::setAlpha(m_doneView, 1);
        QPointer<QWidget> loading = m_loadingView, done = m_doneView;
        platform::ViewAnimation::animateSpring(350, 0, 0.8, 0, [loading, done, bounds] {
            if (done) platform::setFrame(done, bounds);
            // Meanwhile the loading row drops 37 pixels, out of the clipped pill.
            if (loading) platform::setFrame(loading, movedTo(platform::frame(loading), 37));
        });
        break;
    }
    case LMRClearStatusFailed:
        platform::setFrame(this, QRect(Screen::width() - 115, 7, 100, 30));
        // Failed keeps the clearing size and only changes colour; the rows stay where they were.
        setBackgroundColor(palette::ClearFailed);
        break;
    default:
        break;
    }
}

void LMRClearCacheView::runRotationsOnView(QWidget* view) {
    if (!view) return;
    view->setGraphicsEffect(new RotationEffect(view));
    // Repaints about 60 times a second so the clock-based angle appears to move, with the task
    // tied to the view.
    platform::Scheduler::instance().repeat(
        kFrameMs, [view] { view->update(); }, view);
}

double LMRClearCacheView::rotationOf(const QWidget* view) {
    const auto* effect = view ? dynamic_cast<const RotationEffect*>(view->graphicsEffect()) : nullptr;
    return effect ? effect->angle() : 0;
}
