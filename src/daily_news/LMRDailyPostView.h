#pragma once

#include "platform/Button.h"
#include "platform/ImageView.h"
#include "platform/TextView.h"
#include "platform/View.h"
#include "platform/ViewController.h"

#include <QList>
#include <QPointer>

namespace platform {
class ImagePickerController;
struct PickedMedia;
} // namespace platform
class LMRCommonLoadingView;

// A full-screen composer: a tilted picture frame (a tap picks the picture),
// the text, four type buttons (CP, 周边, COS, 日常), a close area and a send
// button, enabled while there is text. A post the server took fades the
// composer out; a failed one leaves it ready to send again.
class LMRDailyPostView : public platform::View {
    Q_OBJECT
public:
    static constexpr double kTilt = 12; // degrees
    static const QString kPlaceholder;
    static const QString kSend;

    static LMRDailyPostView* instanceDailyPostView();

    QByteArray imageData() const { return m_imageData; }
    int type() const { return m_type; }
    platform::TextView* textView() const { return m_textView; }
    platform::ImageView* postImage() const { return m_postImage; }
    platform::View* postImageView() const { return m_postImageView; }
    platform::View* closeView() const { return m_closeView; }
    platform::Button* sendBtn() const { return m_sendBtn; }
    // Tags 1 to 4.
    QList<platform::Button*> typeButtons() const;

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
    void sendFailed();

    QByteArray m_imageData;
    int m_type = 1;
    QPointer<platform::View> m_box;
    QPointer<platform::TextView> m_textView;
    QPointer<platform::View> m_postImageView;
    QPointer<platform::ImageView> m_postImage;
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

private:
    QPointer<LMRDailyPostView> m_postView;
};
