/*
 * Declares the 12-spoke activity spinner and the state that drives it: a Scheduler timer id and
 * the current spoke.
 */
#pragma once

#include <QColor>
#include <QWidget>

namespace platform {

// The spinning indicator of work under way (12 spokes).
class ActivityIndicatorView : public QWidget {
    Q_OBJECT
public:
    // Gray has grey spokes and the other styles white; WhiteLarge is 37 px and the rest 20 px.
    enum class Style { Gray, White, WhiteLarge };
    explicit ActivityIndicatorView(Style style = Style::Gray, QWidget* parent = nullptr);
    ~ActivityIndicatorView() override;

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer != 0; }
    // Hidden while stopped (the default).
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    Style m_style;
    QColor m_color;
    bool m_hidesWhenStopped = true;
    // Scheduler id of the repeating tick; it is 0 whenever stopped, which is what isAnimating()
    // reads.
    quint64 m_timer = 0;
    // Always in 0..11.
    int m_step = 0;
};

} // namespace platform
