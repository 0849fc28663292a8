/*
 * Provides a frameless line edit that posts a notification on every text change and runs an
 * optional callback on Return. It also provides a single Keyboard object that slides a panel up
 * from the bottom of a Window whenever a marked text input gains focus. Inputs opt in through
 * Keyboard::serve, which sets a property that isTextInput checks when Keyboard hears the
 * application's focus changes. show and hide animate the panel with ViewAnimation and post will
 * and did notifications carrying the begin and end frames, duration and curve. The clear button
 * comes from a proxy style that all fields share.
 */
#include "platform/ui/TextField.h"

#include "platform/base/NotificationCenter.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QTextEdit>

namespace platform {

const QString TextField::TextDidChangeNotification = QStringLiteral("TextFieldTextDidChangeNotification");
const QString Keyboard::WillShowNotification = QStringLiteral("KeyboardWillShowNotification");
const QString Keyboard::DidShowNotification = QStringLiteral("KeyboardDidShowNotification");
const QString Keyboard::WillHideNotification = QStringLiteral("KeyboardWillHideNotification");
const QString Keyboard::DidHideNotification = QStringLiteral("KeyboardDidHideNotification");
const QString Keyboard::FrameBeginKey = QStringLiteral("frameBegin");
const QString Keyboard::FrameEndKey = QStringLiteral("frameEnd");
const QString Keyboard::DurationKey = QStringLiteral("duration");
const QString Keyboard::CurveKey = QStringLiteral("curve");

namespace {
// The application's style with the clear button drawn here. Qt's own clear
// button is a picture file, and the first such file read in a process loads
// every installed image plugin to ask which one reads it.
class ClearButtonStyle : public QProxyStyle {
public:
    // Proxies a style created from the current application style's name, so other controls keep
    // their look.
    ClearButtonStyle() : QProxyStyle(QApplication::style()->name()) {}

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        // Only the clear button icon is replaced; it is drawn on first request and cached in
        // m_clear.
        if (which != SP_LineEditClearButton) return QProxyStyle::standardIcon(which, option, widget);
        if (m_clear.isNull()) {
            constexpr int kPoints = 16;
            constexpr qreal kRatio = 2.0;
            // A 32 px pixmap at ratio 2 gives a 16-point icon that stays sharp on high-density
            // screens.
            QPixmap disc(int(kPoints * kRatio), int(kPoints * kRatio));
            disc.setDevicePixelRatio(kRatio);
            disc.fill(Qt::transparent);
            QPainter p(&disc);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xB4, 0xB4, 0xB9));
            p.drawEllipse(QRectF(1, 1, kPoints - 2, kPoints - 2));
            p.setPen(QPen(Qt::white, 1.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
            p.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
            // The painter has to end before the pixmap becomes an icon.
            p.end();
            m_clear = QIcon(disc);
        }
        return m_clear;
    }

private:
    mutable QIcon m_clear;
};

// One style shared by all fields and parented to the application; the QPointer makes it be created
// again if it is destroyed.
QStyle* clearButtonStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new ClearButtonStyle;
        style->setParent(qApp);
    }
    return style;
}
} // namespace

TextField::TextField(QWidget* parent) : QLineEdit(parent) {
    // Frameless with a transparent base, so the parent shows through until applyFrameStyle sets a
    // background.
    setFrame(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    setPalette(pal);
    // The field itself is the notification object, so observers can tell fields apart.
    connect(this, &QLineEdit::textChanged, this, [this] {
        NotificationCenter::defaultCenter().post(TextDidChangeNotification,
                                                 QVariant::fromValue<QObject*>(this));
    });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (m_onReturn) m_onReturn();
    });
    // Marks this field as served so that focusing it shows the keyboard panel.
    Keyboard::serve(this);
}

void TextField::setClearButtonShown(bool shown) {
    // The custom style is installed only when the button is shown, and only once per field.
    if (shown && style() != clearButtonStyle()) setStyle(clearButtonStyle());
    setClearButtonEnabled(shown);
}

QColor TextField::textColor() const {
    return palette().color(QPalette::Text);
}

void TextField::setTextColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

bool TextField::becomeFirstResponder() {
    // Disabled or hidden fields return false; otherwise the window is activated first so the focus
    // can land.
    if (!isEnabled() || !isVisible()) return false;
    if (QWidget* w = window()) w->activateWindow();
    setFocus(Qt::OtherFocusReason);
    return true;
}

namespace {

// Set on the inputs the keyboard serves.
constexpr char kServed[] = "platform.keyboardServed";

// True only for served, editable line, text or plain-text edits.
bool isTextInput(const QWidget* w) {
    if (!w || !w->property(kServed).toBool()) return false;
    if (auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    return false;
}

QVariantMap info(const QRect& begin, const QRect& end) {
    return {{Keyboard::FrameBeginKey, begin},
            {Keyboard::FrameEndKey, end},
            {Keyboard::DurationKey, Keyboard::kDurationMs},
            {Keyboard::CurveKey, 7}};
}

} // namespace

Keyboard& Keyboard::instance() {
    // Created once and never deleted, so the focus connection lasts for the whole process.
    static Keyboard* k = new Keyboard;
    return *k;
}

void Keyboard::serve(QWidget* input) {
    // Makes sure the singleton exists, and therefore listens to focus changes, before any input
    // can gain focus.
    instance();
    if (input) input->setProperty(kServed, true);
}

Keyboard::Keyboard() {
    connect(qApp, &QApplication::focusChanged, this, &Keyboard::focusChanged);
}

QRect Keyboard::frame() const {
    // Empty while hidden or without a window; otherwise a strip kHeight tall across the window's
    // bottom.
    if (!m_visible || !m_window) return {};
    return QRect(0, m_window->height() - kHeight, m_window->width(), kHeight);
}

void Keyboard::focusChanged(QWidget*, QWidget* now) {
    // A served input in a Window shows the panel, or moves it when focus crosses to another
    // window. Focus moving anywhere else hides it.
    if (now && isTextInput(now) && qobject_cast<Window*>(now->window())) {
        if (!m_visible || m_window != now->window()) show(now->window());
        return;
    }
    if (m_visible) hide();
}

void Keyboard::show(QWidget* window) {
    // Hides first, so observers get a hide before the show for a new window.
    if (m_visible) hide();
    m_visible = true;
    m_window = window;
    const QRect end = frame();
    // The panel starts just below the window's bottom edge and slides up to end.
    const QRect begin = end.translated(0, kHeight);
    NotificationCenter::defaultCenter().post(WillShowNotification, {}, info(begin, end));
    if (!m_panel) {
        m_panel = new QWidget(window);
        m_panel->setAutoFillBackground(true);
        QPalette pal = m_panel->palette();
        pal.setColor(QPalette::Window, QColor(0xD1, 0xD5, 0xDB));
        m_panel->setPalette(pal);
    }
    // Reparented every time so that one panel serves whichever window has focus; raise keeps it
    // above that window's other children.
    m_panel->setParent(window);
    m_panel->setGeometry(begin);
    m_panel->show();
    m_panel->raise();
    ViewAnimation::animate(
        kDurationMs, 0, AnimationCurve::EaseOut, [&] { setFrame(m_panel, end); },
        [this, begin, end](bool) {
            // Skips DidShow if a hide came during the animation.
            if (m_visible)
                NotificationCenter::defaultCenter().post(DidShowNotification, {}, info(begin, end));
        },
        this);
}

void Keyboard::hide() {
    // The frame is read before m_visible is cleared, because frame() is empty once hidden.
    const QRect begin = frame();
    const QRect end = begin.translated(0, kHeight);
    m_visible = false;
    NotificationCenter::defaultCenter().post(WillHideNotification, {}, info(begin, end));
    if (!m_panel) {
        NotificationCenter::defaultCenter().post(DidHideNotification, {}, info(begin, end));
        return;
    }
    // The guarded copy lets the completion skip a panel that was deleted, and the visibility check
    // skips hiding when a show started meanwhile.
    QPointer<QWidget> panel = m_panel;
    ViewAnimation::animate(
        kDurationMs, 0, AnimationCurve::EaseIn, [&] { setFrame(panel, end); },
        [this, panel, begin, end](bool) {
            if (panel && !m_visible) panel->hide();
            NotificationCenter::defaultCenter().post(DidHideNotification, {}, info(begin, end));
        },
        this);
}

// Clears focus only when the focused widget is view or lies inside it, which hides the keyboard
// through focusChanged.
void endEditing(QWidget* view) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && view && (focused == view || view->isAncestorOf(focused))) focused->clearFocus();
}

void TextField::setCornerRadius(qreal radius) {
    // Negative radii and border widths clamp to 0.
    m_radius = qMax<qreal>(0, radius);
    applyFrameStyle();
}

void TextField::setBorder(qreal width, const QColor& color) {
    m_borderWidth = qMax<qreal>(0, width);
    m_borderColor = color;
    applyFrameStyle();
}

// Rebuilds the whole style sheet, so each setter reapplies both border and radius. A zero width
// uses a transparent border colour.
void TextField::applyFrameStyle() {
    // A hairline border still shows: below 1 px it is drawn 1 px wide.
    const int width = m_borderWidth > 0 ? qMax(1, qRound(m_borderWidth)) : 0;
    setStyleSheet(QStringLiteral("QLineEdit { border: %1px solid %2; border-radius: %3px; padding: 0 6px; "
                                 "background: white; }")
                      .arg(width)
                      .arg(width ? m_borderColor.name(QColor::HexArgb) : QStringLiteral("transparent"))
                      .arg(qRound(m_radius)));
}

} // namespace platform
