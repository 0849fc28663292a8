#pragma once

#include "platform/ui/GestureRecognizer.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace platform {
struct Notification;
} // namespace platform

namespace originals {

// What the forms built around the picture grid share. The grid's area holds
// one line of tiles up to three pictures (the add tile takes a place), two
// from four and three from eight. The scrollable content is the grid plus the
// form's own part after every change of the pictures; while the keyboard
// shows, a keyboard taller than the grid pushes the content down by the
// difference, and when it hides the content is the grid plus 270. While the
// keyboard is up, a tap anywhere on the screen ends editing.
class PictureGridForm : public QObject {
    Q_OBJECT
public:
    static constexpr double kAroundKeyboard = 270;

    static double gridHeight(int pictures);

    // `belowGrid`: what the content adds to the grid after a change of the pictures.
    PictureGridForm(double belowGrid, double initialContent, std::function<void()> relayout, QObject* parent);

    double albumViewHeight() const { return m_grid; }
    double contentHeight() const { return m_content; }
    void gridChanged(int pictures);

    // From an appearance to the next disappearance: the keyboard over `view`
    // (with a tap that ends editing while it shows), and `textChanged` on
    // every change of a text input.
    void startObserving(QWidget* view, std::function<void()> textChanged);
    void stopObserving();

private:
    void keyboardWillShowHide(const platform::Notification& note, bool showing);

    double m_belowGrid;
    double m_grid;
    double m_content;
    std::function<void()> m_relayout;
    QPointer<platform::TapGestureRecognizer> m_tap;
};

} // namespace originals
