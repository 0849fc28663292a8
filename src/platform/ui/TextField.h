#pragma once

#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <functional>

namespace platform {

// A one-line text input without a frame. Every change of its text is also
// posted as TextDidChangeNotification with the field as object.
class TextField : public QLineEdit {
    Q_OBJECT
public:
    static const QString TextDidChangeNotification;

    explicit TextField(QWidget* parent = nullptr);

    QColor textColor() const;
    void setTextColor(const QColor& color);
    bool isSecureTextEntry() const { return echoMode() == QLineEdit::Password; }
    void setSecureTextEntry(bool secure) { setEchoMode(secure ? QLineEdit::Password : QLineEdit::Normal); }
    // A rounded border around the field (none unless set).
    qreal cornerRadius() const { return m_radius; }
    void setCornerRadius(qreal radius);
    qreal borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }
    void setBorder(qreal width, const QColor& color);
    // The button that clears the field, shown while it holds text: a grey disc
    // with a white cross, as on the phone.
    void setClearButtonShown(bool shown);
    // Run when the return key is pressed in the field.
    void setReturnKeyHandler(std::function<void()> handler) { m_onReturn = std::move(handler); }

    bool becomeFirstResponder();
    void resignFirstResponder() { clearFocus(); }
    bool isFirstResponder() const { return hasFocus(); }

private:
    void applyFrameStyle();

    std::function<void()> m_onReturn;
    qreal m_radius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
};

// The on-screen keyboard of the phone, as far as screens see it: when a text
// input of the application's own (a TextField or a TextView) in a window takes
// the focus the keyboard "shows", when the focus leaves them it "hides", each
// announced through the notification centre with the frame it takes at the
// bottom of the window, the duration (ms) and the curve. A grey panel stands
// where it would be. Qt's own inputs (those of a folder chooser drawn in the
// window) are typed into with the desktop's keyboard and raise none.
class Keyboard : public QObject {
    Q_OBJECT
public:
    static const QString WillShowNotification;
    static const QString DidShowNotification;
    static const QString WillHideNotification;
    static const QString DidHideNotification;
    // userInfo keys: QRect, QRect, int (ms), int.
    static const QString FrameBeginKey;
    static const QString FrameEndKey;
    static const QString DurationKey;
    static const QString CurveKey;

    static constexpr int kHeight = 216;
    static constexpr int kDurationMs = 250;

    static Keyboard& instance();
    // Makes `input` one of the inputs the keyboard comes up for.
    static void serve(QWidget* input);
    bool isVisible() const { return m_visible; }
    // In window coordinates; empty while hidden.
    QRect frame() const;

private:
    Keyboard();
    void focusChanged(QWidget* old, QWidget* now);
    void show(QWidget* window);
    void hide();

    bool m_visible = false;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_panel;
};

// Ends editing in the view: a focused text input inside it loses the focus
// (and the keyboard goes away).
void endEditing(QWidget* view);

} // namespace platform
