/*
 * Declares the grid thumbnail cell and its state: the photo it shows, its index in the browser,
 * the selection mode and flag, and the subviews it switches between.
 */
#pragma once

#include "XJPhoto.h"
#include "platform/ui/CollectionView.h"

#include <limits>

namespace platform {
class Button;
class CircularProgressView;
class ImageView;
class Notification;
} // namespace platform

// A thumbnail of the grid with its loading ring, failure picture and
// selection toggle; a press of the toggle flips isSelected() and is told by
// selectionToggled().
class XJGridCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit XJGridCell(QWidget* parent = nullptr);

    platform::ImageView* imageView() const { return m_imageView; }
    // Null unless the failure picture is showing.
    platform::ImageView* loadingError() const { return m_loadingError; }
    platform::CircularProgressView* loadingIndicator() const { return m_loadingIndicator; }
    platform::Button* selectedButton() const { return m_selectedButton; }
    bool selectionMode() const { return m_selectionMode; }
    // Only stores the flag; it takes effect on the next displayImage or toggle press.
    void setSelectionMode(bool on) { m_selectionMode = on; }
    bool isSelected() const { return m_isSelected; }
    // Updates the flag and the toggle's look without emitting selectionToggled.
    void setIsSelected(bool selected);
    std::size_t index() const { return m_index; }
    void setIndex(std::size_t index) { m_index = index; }
    XJPhoto::Ptr photo() const { return m_photo; }
    void setPhoto(const XJPhoto::Ptr& photo);

    void displayImage();
    void showImageFailure();
    void hideImageFailure();
    void showLoadingIndicator();
    void hideLoadingIndicator();
    void setProgressFromNotification(const platform::Notification& notification);
    void handleXJPhotoLoadingDidEndNotification(const platform::Notification& notification);
    void prepareForReuse() override;
    void setHighlighted(bool highlighted) override;
    // Connected to the toggle's pressed signal in the constructor.
    void selectionButtonPressed();

signals:
    void selectionToggled();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    platform::ImageView* m_imageView;
    platform::ImageView* m_loadingError = nullptr;
    platform::CircularProgressView* m_loadingIndicator;
    platform::Button* m_selectedButton;
    bool m_selectionMode = false;
    bool m_isSelected = false;
    // The largest size_t marks a cell whose index has not been set yet.
    std::size_t m_index = std::numeric_limits<std::size_t>::max();
    // Cleared by prepareForReuse.
    XJPhoto::Ptr m_photo;
};
