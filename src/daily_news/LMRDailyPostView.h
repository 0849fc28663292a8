#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QList>
#include <QPointer>

namespace platform {
class ImagePickerController;
struct PickedMedia;
} // namespace platform
class LMRCommonLoadingView;

// The composer's picture frame, drawn turned by `angle` degrees about its
// centre: the picture fills it (or a hint asks for one). The view is the
// turned frame's bounding box, so the whole of it takes the tap.
class LMRTiltedPictureFrame : public platform::View {
    Q_OBJECT
public:
    explicit LMRTiltedPictureFrame(const QSizeF& frameSize, double angle, QWidget* parent = nullptr);

    double angle() const { return m_angle; }
    QSizeF frameSize() const { return m_frameSize; }
    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    // The size of the turned frame's bounding box.
    static QSize boundingSize(const QSizeF& frameSize, double angle);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF m_frameSize;
    double m_angle;
    QImage m_image;
};

// A full-screen composer: a tilted picture frame (a tap picks the picture),
// the text, four type buttons (CP, 周边, COS, 日常), a close area and a send
// button, enabled while there is text. A post the server took fades the
// composer out; a failed one leaves it ready to send again.
class LMRDailyPostView : public platform::View {
    Q_OBJECT
public:
    static constexpr double kTilt = 12; // degrees
    static constexpr double kFrameSide = 160;
    static const QString kPlaceholder;
    static const QString kSend;

    static LMRDailyPostView* instanceDailyPostView();

    QByteArray imageData() const { return m_imageData; }
    int type() const { return m_type; }
    platform::TextView* textView() const { return m_textView; }
    LMRTiltedPictureFrame* postImageView() const { return m_postImageView; }
    platform::View* closeView() const { return m_closeView; }
    platform::Button* sendBtn() const { return m_sendBtn; }
    // Tags 1 to 4.
    QList<platform::Button*> typeButtons() const;
    // The bundled icon of a type button, by tag.
    static QString typeIconName(int tag);

    void closeTap();
    void postImageViewTap();
    void dailyTypeBtnTap(int tag);
    void sendBtnTap();
    void textViewDidChange();
    void imagePickerControllerDidFinishPicking(platform::ImagePickerController* picker,
                                               const platform::PickedMedia& media);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    explicit LMRDailyPostView(QWidget* parent = nullptr);
    // Gives the send back and says `why` in a tip.
    void sendFailed(const QString& why);

    QByteArray m_imageData;
    int m_type = 1;
    QPointer<platform::View> m_box;
    QPointer<platform::TextView> m_textView;
    QPointer<LMRTiltedPictureFrame> m_postImageView;
    QPointer<platform::View> m_closeView;
    QPointer<platform::Button> m_sendBtn;
    QList<QPointer<platform::Button>> m_typeButtons;
    QPointer<LMRCommonLoadingView> m_loading;
};

// Shows the composer over itself: no screen of the app opens it otherwise.
class LMRDailyPostViewHostController : public platform::ViewController {
    Q_OBJECT
public:
    using platform::ViewController::ViewController;
    LMRDailyPostView* postView() const { return m_postView; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    QPointer<LMRDailyPostView> m_postView;
};
