#pragma once

#include <QColor>
#include <QMargins>
#include <QSizeF>
#include <QTextEdit>
#include <functional>

namespace platform {

// A multi-line plain-text input with a grey placeholder shown while it is
// empty. Its content size (the text's height plus the text container inset)
// is announced whenever it changes, so that a bar can grow with the text.
// The keyboard shows and hides with its focus, as for a TextField. Changes
// the user makes are reported through didChange() and posted as
// TextDidChangeNotification with the view as object; setText() reports
// nothing.
class TextView : public QTextEdit {
    Q_OBJECT
public:
    static const QString TextDidChangeNotification;

    explicit TextView(QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text);
    QString placeholder() const { return m_placeholder; }
    void setPlaceholder(const QString& placeholder);
    QColor placeholderColor() const;
    void setPlaceholderColor(const QColor& color);
    QColor textColor() const;
    void setTextColor(const QColor& color);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    qreal cornerRadius() const { return m_radius; }
    void setCornerRadius(qreal radius);
    qreal borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }
    void setBorder(qreal width, const QColor& color);

    // Room between the edges and the text, inside the scrolled content
    // (8 above and below, 5 at the sides unless set).
    QMargins textContainerInset() const { return m_textInset; }
    void setTextContainerInset(const QMargins& inset);
    // Shifts the content against the view's edges; a negative top lifts the
    // text. Not part of the content size.
    QMargins contentInset() const { return m_contentInset; }
    void setContentInset(const QMargins& inset);
    QSizeF contentSize() const { return m_contentSize; }

    bool isEditable() const { return !isReadOnly(); }
    void setEditable(bool editable) { setReadOnly(!editable); }

    // With a handler the return key inserts nothing and runs it; without one
    // it starts a new line.
    void setReturnKeyHandler(std::function<void()> handler) { m_onReturn = std::move(handler); }
    // Asked before the view takes the focus (by a tap or becomeFirstResponder);
    // false keeps it from editing.
    void setShouldBeginEditing(std::function<bool()> handler) { m_shouldBegin = std::move(handler); }

    bool becomeFirstResponder();
    void resignFirstResponder() { clearFocus(); }
    bool isFirstResponder() const { return hasFocus(); }

signals:
    void didBeginEditing();
    void didEndEditing();
    void didChange();
    void contentSizeChanged(const QSizeF& size);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool mayBeginEditing();
    void applyInsets();
    void updateContentSize();

    std::function<void()> m_onReturn;
    std::function<bool()> m_shouldBegin;
    QMargins m_textInset{5, 8, 5, 8};
    QMargins m_contentInset;
    QString m_placeholder;
    QSizeF m_contentSize;
    QColor m_background = Qt::white;
    QColor m_borderColor = Qt::transparent;
    qreal m_borderWidth = 0;
    qreal m_radius = 0;
    bool m_settingText = false;
};

} // namespace platform
