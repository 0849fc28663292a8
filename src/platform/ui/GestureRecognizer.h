#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>

class QWidget;
class QMouseEvent;

namespace platform {

// Recognises a gesture from the clicks that reach a view: those on the view
// itself and those its children pass up (a button keeps its own). While a
// recogniser is attached, the presses it sees are not passed further up, so a
// tap on it does not also select the cell it lies in. A view holds its
// recognisers; one without a parent becomes the view's child.
class GestureRecognizer : public QObject {
    Q_OBJECT
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    using Action = std::function<void(GestureRecognizer*)>;

    explicit GestureRecognizer(Action action, QObject* parent = nullptr);
    ~GestureRecognizer() override;

    void addToView(QWidget* view);
    void removeFromView();
    QWidget* view() const { return m_view; }
    State state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    QPointF locationInView(const QWidget* view) const;

signals:
    void recognized();

protected:
    friend class GestureHost;
    virtual void press(const QPointF& pos) = 0;
    virtual void release(const QPointF& pos) = 0;
    virtual void reset() {}
    void fire(State state);

    QPointF m_location; // in the view
    bool m_enabled = true;

private:
    Action m_action;
    QPointer<QWidget> m_view;
    State m_state = State::Possible;
};

// Taps, single or repeated. A single tap that requires a double tap to fail
// waits for the double tap's time before it fires.
class TapGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    static constexpr int kMultiTapMs = 300;
    using GestureRecognizer::GestureRecognizer;
    ~TapGestureRecognizer() override;

    int numberOfTapsRequired() const { return m_required; }
    void setNumberOfTapsRequired(int taps) { m_required = qMax(1, taps); }
    void requireGestureRecognizerToFail(TapGestureRecognizer* other);

protected:
    void press(const QPointF& pos) override;
    void release(const QPointF& pos) override;
    void reset() override;

private:
    int m_required = 1;
    int m_taps = 0;
    QPointF m_pressAt;
    quint64 m_timer = 0;
    quint64 m_pending = 0;
    QPointer<TapGestureRecognizer> m_mustFail;
};

// A tap on `view` runs `action`; the recogniser is the view's child.
TapGestureRecognizer* onTap(QWidget* view, std::function<void()> action);

// A tap anywhere on `view` while the keyboard shows: the recogniser (a child
// of `owner`) is added to the view when the keyboard will show and removed
// when it will hide, and runs `action` on a tap. It observes the keyboard
// until it is destroyed.
TapGestureRecognizer* tapWhileKeyboardShows(QWidget* view, std::function<void()> action, QObject* owner);

// A press held still for the minimum duration: Began then, Ended at release.
class LongPressGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;

    int minimumPressDurationMs() const { return m_duration; }
    void setMinimumPressDurationMs(int ms) { m_duration = ms; }

protected:
    void press(const QPointF& pos) override;
    void release(const QPointF& pos) override;
    void reset() override;

private:
    int m_duration = 500;
    quint64 m_timer = 0;
    bool m_began = false;
};

} // namespace platform
