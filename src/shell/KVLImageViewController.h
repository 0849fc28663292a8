#pragma once

#include "KVLImageZoomAnimationController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ZoomingScrollView.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>

// An owner that handles the download button itself.
class KVLImageViewControllerDelegate {
public:
    virtual ~KVLImageViewControllerDelegate() = default;
    virtual void tapDownload(const QImage& image) = 0;
};

extern const QString KVLSaveSucceededText;
extern const QString KVLSaveFailedText;

// One picture full screen, zoomable, with a download button. It opens with a
// zoom out of the small image view that was tapped and closes back into it:
//
//     auto* viewer = new KVLImageViewController(imageView->image());
//     viewer->presentFromImageView(nullptr, imageView); // or (screen, imageView)
//
// A single tap at the smallest zoom (or a drag released there) closes it;
// zoomed in, a single tap zooms back out. A double tap zooms in around the
// point and out again. Without a delegate the download button saves the
// picture to the photo library and says how that went.
class KVLImageViewController : public platform::ViewController,
                               public platform::ScrollViewDelegate,
                               public platform::StatusBarAppearance {
    Q_OBJECT
public:
    static constexpr qreal kMinimumZoomScale = 1;
    static constexpr qreal kMaximumZoomScale = 3;

    explicit KVLImageViewController(const QImage& image, QObject* parent = nullptr);
    ~KVLImageViewController() override;

    QImage image() const { return m_image; }
    platform::ZoomingScrollView* scrollView() const { return m_scrollView; }
    platform::ImageView* imageView() const { return m_imageView; }
    platform::TapGestureRecognizer* singleTapGestureRecognizer() const { return m_singleTap; }
    platform::TapGestureRecognizer* doubleTapGestureRecognizer() const { return m_doubleTap; }
    QAbstractButton* downloadButton() const { return m_downloadButton; }
    // Not owned; forgotten when it is a QObject that is destroyed.
    KVLImageViewControllerDelegate* delagate() const;
    void setDelagate(KVLImageViewControllerDelegate* delegate);

    // Presents the viewer modally over `presenter` (by default the screen
    // that holds the reference view) with the zoom out of `referenceImageView`
    // (0.5 s); without a reference it simply appears.
    void presentFromImageView(platform::ViewController* presenter, platform::ImageView* referenceImageView);
    // Closes the viewer with the zoom back into the reference image view (0.25 s).
    void dismissWithZoom();

    bool prefersStatusBarHidden() const override { return true; }
    QWidget* viewForZoomingInScrollView() const;

    // `point` in the scroll view's content coordinates.
    void handleSingleTap(const QPointF& point);
    void handleDoubleTap(const QPointF& point);
    void downloadTap();
    void scrollViewDidEndDragging(platform::ScrollView* scrollView, bool willDecelerate) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    bool isAtMinimumZoom() const;
    void zoomToWholeBounds();

    QImage m_image;
    QPointer<platform::ZoomingScrollView> m_scrollView;
    QPointer<platform::ImageView> m_imageView;
    QPointer<platform::TapGestureRecognizer> m_singleTap;
    QPointer<platform::TapGestureRecognizer> m_doubleTap;
    QPointer<QAbstractButton> m_downloadButton;
    platform::InterfacePointer<KVLImageViewControllerDelegate> m_delagate;
    QPointer<platform::ImageView> m_referenceImageView;
    bool m_transitioning = false;
};
