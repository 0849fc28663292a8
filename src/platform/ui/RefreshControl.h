#pragma once

#include "platform/base/Scheduler.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace platform {

class ScrollView;

// The pull-to-refresh spinner of a list. Added to a scroll view (or a
// collection or table view), it sits just above the top of the content and
// shows its spokes one by one as the content is pulled down. While it is
// refreshing it spins, and the list keeps room for it above the content.
//
// With a value-changed handler, a drag that pulls the content
// triggerDistance() or more beyond its top begins refreshing by itself and
// runs the handler. Without one, the owner begins and ends it.
class RefreshControl : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    static constexpr qreal kTriggerDistance = 108;

    explicit RefreshControl(QWidget* parent = nullptr);
    ~RefreshControl() override;

    // Moves the control into the list; a control belongs to one list.
    void addTo(ScrollView* scrollView);
    ScrollView* scrollView() const;

    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);
    qreal triggerDistance() const { return m_trigger; }
    void setTriggerDistance(qreal distance) { m_trigger = distance; }
    void setValueChangedHandler(std::function<void()> handler) { m_onValueChanged = std::move(handler); }

    bool isRefreshing() const { return m_refreshing; }
    // The list keeps room for the spinner above its content (refreshing,
    // once the finger has let go).
    bool holdsRoom() const { return m_holdsRoom; }
    // Neither runs the value-changed handler.
    void beginRefreshing();
    void endRefreshing();

    // How far the content is pulled beyond its resting top, 0 when it is not.
    qreal pulledDistance() const;
    // Spokes shown: 0 to 12 while pulling, 12 while refreshing.
    int visibleSpokes() const;

signals:
    void valueChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void offsetChanged();
    void draggingEnded();
    void keepRoom();
    void place();

    QPointer<ScrollView> m_scrollView;
    QPointer<QWidget> m_viewport; // the list's, watched for its size
    QColor m_tint = QColor(0x80, 0x80, 0x80);
    qreal m_trigger = kTriggerDistance;
    std::function<void()> m_onValueChanged;
    bool m_refreshing = false;
    bool m_holdsRoom = false;
    bool m_pullUsed = false; // this drag has begun a refresh
    int m_step = 0;
    Scheduler::TaskId m_timer = 0;
};

} // namespace platform
