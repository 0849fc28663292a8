/*
 * Implements TextView on top of QTextEdit. The constructor makes it a frameless plain-text editor
 * with a transparent viewport, and turns its insets into margins of the document's root frame.
 * Text and layout changes feed didChange(), the posted notification and contentSizeChanged(). The
 * m_settingText flag marks changes made by code, so setText() and applyInsets() report no edit. Qt
 * never gives the view focus on its own: mousePressEvent() and becomeFirstResponder() ask
 * mayBeginEditing() first. event() paints the rounded background and border on the widget, and
 * paintEvent() draws the placeholder over the viewport.
 */
#include "platform/ui/TextView.h"

#include "platform/base/NotificationCenter.h"
#include "platform/ui/TextField.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTextFrame>

namespace platform {

const QString TextView::TextDidChangeNotification = QStringLiteral("TextViewTextDidChangeNotification");

TextView::TextView(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bars are hidden, but the scroll value is still kept; paintEvent() reads it to move the
    // placeholder with the text.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The focus is taken in mousePressEvent, after asking the owner.
    setFocusPolicy(Qt::NoFocus);
    // The viewport and the Base colour are transparent so that the rounded frame painted in
    // event() shows through behind the text.
    viewport()->setAutoFillBackground(false);
    QFont f = font();
    f.setPixelSize(14);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::PlaceholderText, QColor(0xC7, 0xC7, 0xCD));
    setPalette(pal);
    // With no document margin, the root frame margins set in applyInsets() are the only room
    // around the text.
    document()->setDocumentMargin(0);
    // Applies the default text inset (5 at the sides, 8 above and below) before any text exists.
    applyInsets();
    // Relayouts, such as wrapping or added lines, change the document height and so the reported
    // content size.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { updateContentSize(); });
    connect(this, &QTextEdit::textChanged, this, [this] {
        // Document changes made while m_settingText is set (setText, applyInsets) are not user
        // edits and report nothing.
        if (m_settingText) return;
        emit didChange();
        NotificationCenter::defaultCenter().post(TextDidChangeNotification,
                                                 QVariant::fromValue<QObject*>(this));
    });
    // Registers the view so that its focus changes show and hide the keyboard panel.
    Keyboard::serve(this);
    updateContentSize();
}

void TextView::setText(const QString& text) {
    m_settingText = true;
    setPlainText(text);
    // setPlainText resets the document's frame format.
    applyInsets();
    m_settingText = false;
    // Places the caret after the new text; a cursor move alone raises no textChanged.
    moveCursor(QTextCursor::End);
}

void TextView::setPlaceholder(const QString& placeholder) {
    m_placeholder = placeholder;
    viewport()->update();
}

QColor TextView::placeholderColor() const {
    return palette().color(QPalette::PlaceholderText);
}

void TextView::setPlaceholderColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::PlaceholderText, color);
    setPalette(pal);
}

QColor TextView::textColor() const {
    return palette().color(QPalette::Text);
}

void TextView::setTextColor(const QColor& color) {
    QPalette pal = palette();
    pal.setColor(QPalette::Text, color);
    setPalette(pal);
}

void TextView::setBackgroundColor(const QColor& color) {
    m_background = color;
    update();
}

void TextView::setCornerRadius(qreal radius) {
    m_radius = radius;
    update();
}

void TextView::setBorder(qreal width, const QColor& color) {
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void TextView::setTextContainerInset(const QMargins& inset) {
    m_textInset = inset;
    applyInsets();
}

void TextView::setContentInset(const QMargins& inset) {
    m_contentInset = inset;
    applyInsets();
}

void TextView::applyInsets() {
    // Frame margins cannot be negative, so each summed side is clamped to 0 below: a text top of 8
    // with a content top of -20 gives a top margin of 0.
    const QMargins m = m_textInset + m_contentInset;
    // The format change and relayout may raise textChanged; the flag hides them as edits. The old
    // value is restored, so a call from setText() leaves its flag set.
    const bool setting = std::exchange(m_settingText, true);
    QTextFrameFormat format = document()->rootFrame()->frameFormat();
    format.setTopMargin(qMax(0, m.top()));
    format.setBottomMargin(qMax(0, m.bottom()));
    format.setLeftMargin(qMax(0, m.left()));
    format.setRightMargin(qMax(0, m.right()));
    document()->rootFrame()->setFrameFormat(format);
    // A new frame format alone does not lay the text out again.
    document()->markContentsDirty(0, document()->characterCount());
    m_settingText = setting;
    updateContentSize();
}

void TextView::updateContentSize() {
    // The content inset is not part of the content.
    const qreal shift = qMax(0, m_textInset.top() + m_contentInset.top()) - m_textInset.top() +
                        qMax(0, m_textInset.bottom() + m_contentInset.bottom()) - m_textInset.bottom();
    const QSizeF size(viewport()->width(), document()->size().height() - shift);
    // The signal fires only on a real change.
    if (size == m_contentSize) return;
    m_contentSize = size;
    emit contentSizeChanged(size);
}

bool TextView::mayBeginEditing() {
    // An already-focused view does not ask the handler again.
    if (hasFocus()) return true;
    if (!isEnabled() || isReadOnly()) return false;
    // Without a handler, editing may always begin.
    return !m_shouldBegin || m_shouldBegin();
}

bool TextView::becomeFirstResponder() {
    if (!isVisible() || !mayBeginEditing()) return false;
    // Activating the window first lets setFocus() take effect while another window is active; the
    // result comes from hasFocus() because setFocus() can fail.
    if (QWidget* w = window()) w->activateWindow();
    setFocus(Qt::OtherFocusReason);
    return hasFocus();
}

void TextView::mousePressEvent(QMouseEvent* event) {
    // Read-only views skip the check, and the press goes on to QTextEdit.
    if (!hasFocus() && !isReadOnly()) {
        if (!mayBeginEditing()) {
            // A refused press is swallowed, so neither the caret nor the focus moves.
            event->accept();
            return;
        }
        setFocus(Qt::MouseFocusReason);
    }
    QTextEdit::mousePressEvent(event);
}

void TextView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_onReturn) {
        event->accept();
        // The copy keeps the callable alive while it runs, even if it calls setReturnKeyHandler().
        const auto handler = m_onReturn; // it may replace itself
        handler();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void TextView::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    emit didBeginEditing();
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    emit didEndEditing();
}

void TextView::paintEvent(QPaintEvent* event) {
    QTextEdit::paintEvent(event);
    // The placeholder is drawn only while it is non-empty and the document holds no text.
    if (m_placeholder.isEmpty() || !document()->isEmpty()) return;
    // Where the first line of text would stand.
    const QTextFrameFormat f = document()->rootFrame()->frameFormat();
    // The placeholder area is the viewport inset by the root frame margins and moved by the scroll
    // offset, so it lines up with the first line of text.
    const QRectF area = QRectF(viewport()->rect())
                            .adjusted(f.leftMargin(), f.topMargin(), -f.rightMargin(), -f.bottomMargin())
                            .translated(0, -verticalScrollBar()->value());
    QPainter p(viewport());
    p.setFont(font());
    p.setPen(placeholderColor());
    p.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_placeholder);
}

bool TextView::event(QEvent* event) {
    // Paint events of the widget itself, not of its viewport, come here. Returning true keeps
    // QTextEdit's own frame painting from running.
    if (event->type() == QEvent::Paint) {
        // The frame: background and border with rounded corners behind the
        // (transparent) viewport.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A pen is stroked centred on the path, so the rectangle is inset by half the border width
        // to keep the border inside: a width of 2 insets by 1.
        const qreal half = m_borderWidth / 2;
        const QRectF r = QRectF(rect()).adjusted(half, half, -half, -half);
        QPainterPath path;
        path.addRoundedRect(r, m_radius, m_radius);
        p.fillPath(path, m_background);
        if (m_borderWidth > 0 && m_borderColor.alpha() > 0) {
            p.setPen(QPen(m_borderColor, m_borderWidth));
            p.drawPath(path);
        }
        return true;
    }
    if (event->type() == QEvent::Resize) {
        const bool r = QTextEdit::event(event);
        // The content width is the viewport width, which may change with the resize, so the size
        // is checked after QTextEdit has handled it.
        updateContentSize();
        return r;
    }
    return QTextEdit::event(event);
}

} // namespace platform
