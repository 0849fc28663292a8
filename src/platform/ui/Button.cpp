/*
 * Draws a button from per-state titles, colours, images and background images. Each is looked up
 * for the current state and falls back to the normal entry. state() derives that state from
 * enabled, pressed and selected, and both paintEvent and sizeHint use it. For that reason, setters
 * that can change the content size call updateGeometry as well as update.
 */
#include "platform/ui/Button.h"

#include "platform/base/Geometry.h"

#include <QPainter>

namespace platform {

Button::Button(QWidget* parent) : QAbstractButton(parent) {
    // A tap on a button leaves the text being edited as it is: taking the
    // focus would put the keyboard away under the finger, and the control
    // that moves with the keyboard (a comment bar's send button) would then
    // miss the release.
    setFocusPolicy(Qt::NoFocus);
    // The white normal colour is what every state without its own title colour falls back to.
    m_titleColors.insert(ControlState::Normal, Qt::white);
    QFont f = font();
    f.setPixelSize(15);
    setFont(f);
}

QString Button::title(ControlState state) const {
    return lookup(m_titles, state);
}

void Button::setTitle(const QString& title, ControlState state) {
    m_titles.insert(state, title);
    // Only the normal title is copied into QAbstractButton's text, so text() reports it whatever
    // the per-state titles are.
    if (state == ControlState::Normal) setText(title);
    // A new title can change the width sizeHint reports.
    updateGeometry();
    update();
}

QColor Button::titleColor(ControlState state) const {
    return lookup(m_titleColors, state);
}

void Button::setTitleColor(const QColor& color, ControlState state) {
    m_titleColors.insert(state, color);
    update();
}

QImage Button::image(ControlState state) const {
    return lookup(m_images, state);
}

void Button::setImage(const QImage& image, ControlState state) {
    m_images.insert(state, image);
    updateGeometry();
    update();
}

QImage Button::backgroundImage(ControlState state) const {
    return lookup(m_backgrounds, state);
}

void Button::setBackgroundImage(const QImage& image, ControlState state) {
    m_backgrounds.insert(state, image);
    update();
}

void Button::setBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}

void Button::setCornerRadius(qreal radius) {
    // Negative radii are stored as 0, which paints a plain rectangle.
    m_radius = qMax<qreal>(0, radius);
    update();
}

void Button::setSelected(bool selected) {
    m_selected = selected;
    update();
}

ControlState Button::state() const {
    // The order decides ties: a disabled button that is still down reports Disabled, and a pressed
    // selected one reports Highlighted.
    if (!isEnabled()) return ControlState::Disabled;
    if (isDown()) return ControlState::Highlighted;
    return m_selected ? ControlState::Selected : ControlState::Normal;
}

QSize Button::sizeHint() const {
    const QImage img = currentImage();
    const QString t = currentTitle();
    const QFontMetrics fm(font());
    const QSize is = pointSize(img);
    // Image and title sit side by side with no gap: a 20-wide image and a 40-wide title give 60,
    // and an empty button still reports width 1.
    const int w = is.width() + (t.isEmpty() ? 0 : fm.horizontalAdvance(t));
    return QSize(qMax(w, 1), qMax(is.height(), t.isEmpty() ? 0 : fm.height()));
}

void Button::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const ControlState s = state();
    // A fully transparent background colour, the default, draws nothing.
    if (m_background.alpha() > 0) {
        if (m_radius > 0) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(m_background);
            p.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
        } else {
            p.fillRect(rect(), m_background);
        }
    }
    // Layers are painted background colour first, then the background image stretched over the
    // whole button, then the image and title on top.
    const QImage bg = backgroundImage(s);
    if (!bg.isNull()) p.drawImage(rect(), bg);
    const QImage img = image(s);
    const QString t = title(s);
    const QFontMetrics fm(font());
    const int textWidth = t.isEmpty() ? 0 : fm.horizontalAdvance(t);
    const QSize is = pointSize(img);
    // Image and title are centred as one group: in a 100-wide button with a 20-wide image and a
    // 40-wide title, x starts at 20, the image covers 20–40 and the title 40–80.
    int x = (width() - is.width() - textWidth) / 2;
    if (!img.isNull()) {
        p.drawImage(QRect(QPoint(x, (height() - is.height()) / 2), is), img);
        x += is.width();
    }
    if (!t.isEmpty()) {
        p.setPen(titleColor(s));
        p.setFont(font());
        p.drawText(QRect(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, t);
    }
}

} // namespace platform
