#pragma once

#include "platform/base/Scheduler.h"

#include <QColor>
#include <QWidget>

namespace platform {

// Two buttons, − and +, that step a value between a minimum and a maximum.
// A tap steps once and sends valueChanged(); holding a button keeps stepping
// (after 0.5 s, every 0.1 s). At an end the button towards it is disabled,
// unless the value wraps round. Setting the value in code sends nothing.
class Stepper : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRepeatDelayMs = 500;
    static constexpr int kRepeatIntervalMs = 100;

    explicit Stepper(QWidget* parent = nullptr);
    ~Stepper() override;

    double value() const { return m_value; }
    // Clamped to the range.
    void setValue(double value);
    double minimumValue() const { return m_minimum; }
    void setMinimumValue(double minimum);
    double maximumValue() const { return m_maximum; }
    void setMaximumValue(double maximum);
    double stepValue() const { return m_step; }
    // Steps of 0 or less are not taken.
    void setStepValue(double step);
    bool wraps() const { return m_wraps; }
    void setWraps(bool wraps);
    bool autorepeat() const { return m_autorepeat; }
    void setAutorepeat(bool autorepeat) { m_autorepeat = autorepeat; }
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);

    bool canDecrement() const;
    bool canIncrement() const;
    QRect decrementRect() const { return QRect(0, 0, width() / 2, height()); }
    QRect incrementRect() const { return QRect(width() / 2, 0, width() - width() / 2, height()); }

    QSize sizeHint() const override { return QSize(94, 29); }

signals:
    void valueChanged(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Part { None, Minus, Plus };
    void stepBy(Part part);
    void stopRepeating();

    double m_value = 0;
    double m_minimum = 0;
    double m_maximum = 100;
    double m_step = 1;
    bool m_wraps = false;
    bool m_autorepeat = true;
    QColor m_tint = QColor(0x00, 0x7A, 0xFF);
    Part m_pressed = Part::None;
    Scheduler::TaskId m_repeat = 0;
};

} // namespace platform
