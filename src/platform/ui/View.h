#pragma once

#include <QColor>
#include <QWidget>

namespace platform {

// A plain view with a background colour and rounded corners; clipping cuts
// the children to the rounded shape.
class View : public QWidget {
    Q_OBJECT
public:
    explicit View(QWidget* parent = nullptr);

    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    qreal cornerRadius() const { return m_radius; }
    void setCornerRadius(qreal radius);
    bool clipsToBounds() const { return m_clips; }
    void setClipsToBounds(bool clips);

    // Takes the view out of its superview and deletes it on the next turn.
    // Views that must stop work first override it and call this one.
    virtual void removeFromSuperview();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateMask();

    QColor m_background = Qt::transparent;
    qreal m_radius = 0;
    bool m_clips = false;
};

// View::removeFromSuperview for any widget.
void removeFromSuperview(QWidget* view);

} // namespace platform
