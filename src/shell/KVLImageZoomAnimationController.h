#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/ViewController.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <functional>

// The rectangle a picture of `image` size fills when fitted into `size`,
// centred on the free axis (edges rounded up in single precision).
QRectF kvl_aspectFitRectForSize(const QSizeF& image, const QSizeF& size);

// One modal transition of the full-screen viewer as the platform would hand
// it to a transition animator.
struct KVLImageTransition {
    QWidget* container = nullptr;                   // the window
    platform::ViewController* from = nullptr;       // the screen whose view the transition starts on
    platform::ViewController* to = nullptr;         // the screen that ends up on top
    bool presenting = true;                         // `to` is being presented
    QRect finalFrame;                               // of the destination screen's view
    QImage viewerImage;                             // the picture the viewer shows
    platform::ImageView* viewerImageView = nullptr; // dismissing: the viewer's image view
    bool returningPrefersHiddenStatusBar = false;
    std::function<void()> completeTransition;
};

// Zooms the picture out of the small image view that was tapped into the
// viewer, and back into it. Made anew for each transition; holds the
// reference image view weakly.
class KVLImageZoomAnimationController : public QObject {
    Q_OBJECT
public:
    explicit KVLImageZoomAnimationController(platform::ImageView* referenceImageView,
                                             QObject* parent = nullptr);

    platform::ImageView* referenceImageView() const { return m_referenceImageView; }
    int transitionDuration(const KVLImageTransition& transition) const;
    void animateTransition(const KVLImageTransition& transition);
    void animateZoomInTransition(const KVLImageTransition& transition);
    void animateZoomOutTransition(const KVLImageTransition& transition);

private:
    QPointer<platform::ImageView> m_referenceImageView;
};
