#include "platform/ui/RefreshControl.h"

#include "platform/ui/ScrollView.h"

#include <QEvent>
#include <QPainter>
#include <cmath>

namespace platform {

namespace {
constexpr int kSpokes = 12;
constexpr int kStepMs = 83;
} // namespace

RefreshControl::RefreshControl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(375, kHeight);
}

RefreshControl::~RefreshControl() {
    Scheduler::instance().cancel(m_timer);
}

ScrollView* RefreshControl::scrollView() const {
    return m_scrollView;
}

void RefreshControl::addTo(ScrollView* scrollView) {
    if (!scrollView || scrollView == m_scrollView) return;
    if (m_scrollView) m_scrollView->disconnect(this);
    if (m_viewport) m_viewport->removeEventFilter(this);
    m_scrollView = scrollView;
    m_viewport = scrollView->viewport();
    connect(scrollView, &ScrollView::contentOffsetChanged, this, [this] { offsetChanged(); });
    connect(scrollView, &ScrollView::draggingEnded, this, [this] { draggingEnded(); });
    m_viewport->installEventFilter(this);
    scrollView->addSubview(this, QRectF(0, -kHeight, scrollView->boundsSize().width(), kHeight));
    lower();
}

void RefreshControl::place() {
    if (m_scrollView)
        m_scrollView->setSubviewFrame(this, QRectF(0, -kHeight, m_scrollView->boundsSize().width(), kHeight));
}

bool RefreshControl::eventFilter(QObject* watched, QEvent* event) {
    // The viewport also hears of its list going away, while the list is half
    // destroyed: only a resize reaches the list.
    if (event->type() == QEvent::Resize && watched == m_viewport) place();
    return false;
}

void RefreshControl::setTintColor(const QColor& color) {
    m_tint = color;
    update();
}

qreal RefreshControl::pulledDistance() const {
    if (!m_scrollView) return 0;
    return qMax<qreal>(0, m_scrollView->minimumContentOffset().y() - m_scrollView->contentOffset().y());
}

int RefreshControl::visibleSpokes() const {
    if (m_refreshing) return kSpokes;
    const qreal travel = m_trigger > 0 ? pulledDistance() / m_trigger : 1;
    return qBound(0, int(std::floor(travel * kSpokes)), kSpokes);
}

void RefreshControl::offsetChanged() {
    update();
    // Only a pointer pulls: a wheel turned past the top only scrolls.
    if (m_refreshing || m_pullUsed || !m_onValueChanged || !m_scrollView || !m_scrollView->isDragging() ||
        m_scrollView->dragSource() == ScrollView::DragSource::Wheel)
        return;
    if (pulledDistance() < m_trigger) return;
    // A refresh that ends while the finger still holds the list down does not
    // start another: the next one needs a new pull.
    m_pullUsed = true;
    beginRefreshing();
    emit valueChanged();
    const auto handler = m_onValueChanged;
    handler();
}

void RefreshControl::draggingEnded() {
    m_pullUsed = false;
    if (m_refreshing) keepRoom();
}

// The room above the content is made once the finger has let go, so that the
// content comes to rest below the spinner instead of jumping under the finger.
void RefreshControl::keepRoom() {
    if (m_holdsRoom || !m_scrollView || m_scrollView->isDragging()) return;
    m_holdsRoom = true;
    QMarginsF inset = m_scrollView->contentInset();
    inset.setTop(inset.top() + kHeight);
    m_scrollView->setContentInset(inset);
}

void RefreshControl::beginRefreshing() {
    if (m_refreshing) return;
    m_refreshing = true;
    m_step = 0;
    m_timer = Scheduler::instance().repeat(
        kStepMs,
        [this] {
            m_step = (m_step + 1) % kSpokes;
            update();
        },
        this);
    keepRoom();
    update();
}

void RefreshControl::endRefreshing() {
    if (!m_refreshing) return;
    m_refreshing = false;
    Scheduler::instance().cancel(m_timer);
    m_timer = 0;
    if (m_holdsRoom && m_scrollView) {
        m_holdsRoom = false;
        QMarginsF inset = m_scrollView->contentInset();
        inset.setTop(inset.top() - kHeight);
        m_scrollView->setContentInset(inset);
        const QPointF offset = m_scrollView->contentOffset();
        const qreal top = m_scrollView->minimumContentOffset().y();
        if (!m_scrollView->isDragging() && offset.y() < top)
            m_scrollView->setContentOffset(QPointF(offset.x(), top), true);
    }
    m_holdsRoom = false;
    update();
}

void RefreshControl::paintEvent(QPaintEvent*) {
    const int spokes = visibleSpokes();
    if (spokes == 0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal outer = 10, inner = 4.5;
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < spokes; ++i) {
        QColor c = m_tint;
        if (m_refreshing) c.setAlphaF(float(0.25 + 0.75 * ((i - m_step + kSpokes) % kSpokes) / 11.0));
        p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        p.rotate(360.0 / kSpokes);
    }
}

} // namespace platform
