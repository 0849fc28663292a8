#pragma once

#include "platform/ui/ViewController.h"

#include <QAbstractButton>
#include <QHash>

namespace platform {

// A button with a title, an image and a background image per state; a state
// without its own value shows the normal one. The image stands left of the
// title, both centred. clicked() is a tap (touch up inside); pressed() and
// released() are touch down and touch up.
class Button : public QAbstractButton {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);

    QString title(ControlState state = ControlState::Normal) const;
    void setTitle(const QString& title, ControlState state = ControlState::Normal);
    QColor titleColor(ControlState state = ControlState::Normal) const;
    void setTitleColor(const QColor& color, ControlState state = ControlState::Normal);
    QImage image(ControlState state = ControlState::Normal) const;
    void setImage(const QImage& image, ControlState state = ControlState::Normal);
    QImage backgroundImage(ControlState state = ControlState::Normal) const;
    void setBackgroundImage(const QImage& image, ControlState state = ControlState::Normal);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    // Rounds the background colour's corners.
    qreal cornerRadius() const { return m_radius; }
    void setCornerRadius(qreal radius);

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // Disabled, else highlighted while pressed, else selected, else normal.
    ControlState state() const;
    QString currentTitle() const { return title(state()); }
    QImage currentImage() const { return image(state()); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    template <class T> T lookup(const QHash<ControlState, T>& map, ControlState state) const {
        return map.contains(state) ? map.value(state) : map.value(ControlState::Normal);
    }

    QHash<ControlState, QString> m_titles;
    QHash<ControlState, QColor> m_titleColors;
    QHash<ControlState, QImage> m_images, m_backgrounds;
    QColor m_background = Qt::transparent;
    qreal m_radius = 0;
    bool m_selected = false;
};

} // namespace platform
