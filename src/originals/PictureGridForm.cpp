/*
 * Tracks the height of a form's picture grid and of its scrollable content, and reruns the owner's
 * relayout whenever the content changes. gridChanged sets the content from the picture count.
 * Between startObserving and stopObserving, keyboard notifications replace the content, and
 * text-change notifications reach the owner's callback.
 */
#include "PictureGridForm.h"

#include "LMRUploadAlbumCollectionView.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace originals {

// Each added row adds a tile and a gap of 5: with t = 100, five pictures give 116 + 105 = 221 and
// eight give 326.
double PictureGridForm::gridHeight(int pictures) {
    const double t = LMRUploadAlbumCollectionView::tileSide();
    double h = t + 16;
    if (pictures >= 8)
        h += 2 * (t + 5);
    else if (pictures >= 4)
        h += t + 5;
    return h;
}

PictureGridForm::PictureGridForm(double belowGrid, double initialContent, std::function<void()> relayout,
                                 QObject* parent)
    : QObject(parent), m_belowGrid(belowGrid), m_grid(gridHeight(0)), m_content(initialContent),
      m_relayout(std::move(relayout)) {}

void PictureGridForm::gridChanged(int pictures) {
    m_grid = gridHeight(pictures);
    m_content = m_grid + m_belowGrid;
    if (m_relayout) m_relayout();
}

void PictureGridForm::startObserving(QWidget* view, std::function<void()> textChanged) {
    // Removes any earlier observers and tap first, so a second call does not register everything
    // twice.
    stopObserving();
    // The guarded pointer makes a tap that comes after the view is destroyed do nothing.
    QPointer<QWidget> target(view);
    m_tap = platform::tapWhileKeyboardShows(
        view,
        [target] {
            if (target) platform::endEditing(target);
        },
        this);
    auto& centre = platform::NotificationCenter::defaultCenter();
    centre.addObserver(this, platform::Keyboard::WillShowNotification,
                       [this](const platform::Notification& n) { keyboardWillShowHide(n, true); });
    centre.addObserver(this, platform::Keyboard::WillHideNotification,
                       [this](const platform::Notification& n) { keyboardWillShowHide(n, false); });
    for (const QString& name :
         {platform::TextView::TextDidChangeNotification, platform::TextField::TextDidChangeNotification})
        centre.addObserver(this, name, [textChanged](const platform::Notification&) {
            if (textChanged) textChanged();
        });
}

void PictureGridForm::stopObserving() {
    auto& centre = platform::NotificationCenter::defaultCenter();
    for (const QString& name :
         {platform::Keyboard::WillShowNotification, platform::Keyboard::WillHideNotification,
          platform::TextView::TextDidChangeNotification, platform::TextField::TextDidChangeNotification})
        centre.removeObserver(this, name);
    // The tap goes with the observations; the next appearance makes another.
    if (m_tap) {
        m_tap->removeFromView();
        m_tap->deleteLater();
        platform::NotificationCenter::defaultCenter().removeObserver(m_tap);
        m_tap = nullptr;
    }
}

void PictureGridForm::keyboardWillShowHide(const platform::Notification& note, bool showing) {
    const double k = note.userInfo.value(platform::Keyboard::FrameEndKey).toRect().height();
    if (showing) {
        // A keyboard no taller than the grid leaves the content and the layout as they are.
        if (k <= m_grid) return;
        // A grid of 221 and a keyboard of 300 give 221 + 270 + 79 = 570.
        m_content = m_grid + kAroundKeyboard + (k - m_grid);
    } else {
        // Hiding sets the grid plus 270, not the grid plus belowGrid that gridChanged uses.
        m_content = m_grid + kAroundKeyboard;
    }
    if (m_relayout) m_relayout();
}

} // namespace originals
