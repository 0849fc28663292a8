/*
 * A screen for writing one daily post, made of a text box and a picture the width of the screen.
 * Tapping the picture opens the photo library; a picked image becomes JPEG bytes and is shown
 * again at its new height. The upload button sends the text and the bytes and shows a loading view
 * over the tab bar, navigation or own view while the request runs. On success the screen pops
 * itself, but only if it is still on top; on failure it stays with its text and picture. A row of
 * four type buttons is built but hidden, and a tap on it only records a type.
 */
#include "LMRDailyUploadViewController.h"

#include "DailyPosting.h"
#include "DailyRequests.h"
#include "platform/base/Geometry.h"
#include "platform/services/Services.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "shell/Function.h"
#include "shell/LMRCommonLoadingView.h"
#include "shell/LMRTipView.h"
#include "shell/Palette.h"

const QString LMRDailyUploadViewController::kPlaceholder = QStringLiteral("说点什么吧 (,,• ₃ •,,)");

LMRDailyUploadViewController::LMRDailyUploadViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

// Maps a type button's index to a daily type: 1 gives 5, 2 gives 6, 3 gives 3, and 0 or any other
// index gives 0.
int LMRDailyUploadViewController::dailyTypeForTag(int tag) {
    switch (tag) {
    case 1:
        return 5;
    case 2:
        return 6;
    case 3:
        return 3;
    default:
        return 0;
    }
}

void LMRDailyUploadViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    setTitle(QStringLiteral("发布日常"));
    QWidget* root = view();

    m_imageView = new platform::ImageView(root);
    m_imageView->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_imageView->setBackgroundColor(palette::PictureLoading);
    auto* tap = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { imageViewTap(); });
    tap->addToView(m_imageView);

    // The type row, kept but not offered.
    m_typeLab = new platform::Label(QStringLiteral("类型"), root);
    m_dailyBtnView = new platform::View(root);
    // Four buttons 56 wide, each 60 to the right of the one before. Each click passes its own
    // index to dailyTap.
    for (int tag = 0; tag < 4; ++tag) {
        auto* b = new platform::Button(m_dailyBtnView);
        b->setTitle(Function::dailyTypeString(dailyTypeForTag(tag)));
        b->setTitleColor(palette::Muted);
        b->setGeometry(tag * 60, 0, 56, 30);
        connect(b, &platform::Button::clicked, this, [this, tag] { dailyTap(tag); });
        m_typeButtons << b;
    }
    m_typeLab->setHidden(true);
    m_dailyBtnView->setHidden(true);

    m_dailyType = 0;
    m_textView = new platform::TextView(root);
    m_textView->setPlaceholder(kPlaceholder);
    m_textView->setText(m_content);
    m_textView->setFont(palette::systemFont(palette::TextSize::Body));

    navigationItem()->setRightBarButtonItem(
        new platform::BarButtonItem(QStringLiteral("上传"), [this] { uploadTap(); }));

    // A tap outside the text ends editing.
    auto* anywhere = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) {
        if (m_textView) m_textView->clearFocus();
    });
    anywhere->addToView(root);
    showImage();
}

void LMRDailyUploadViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void LMRDailyUploadViewController::showImage() {
    // Example: on a screen 375 wide, a 1000×800 picture gets 375 × 800 / 1000 = 300 points of
    // height.
    const QImage image = QImage::fromData(m_imageData);
    m_imageView->setImage(image);
    // A picture that does not decode has no height (and nothing to divide by).
    m_imageHeight =
        image.width() > 0 ? platform::Screen::width() * double(image.height()) / image.width() : 0;
    // The layout is run at once so a new picture's height takes effect without waiting for a
    // resize.
    viewDidLayoutSubviews();
}

void LMRDailyUploadViewController::viewDidLayoutSubviews() {
    platform::ViewController::viewDidLayoutSubviews();
    // Nothing is laid out before viewDidLoad has built the views.
    if (!m_imageView) return;
    const int w = view()->width();
    const int textHeight = 120;
    m_textView->setGeometry(10, 10, w - 20, textHeight);
    // The text box fills points 10 to 130, so the picture starts at 140 and spans the full width.
    const int imageTop = 10 + textHeight + 10;
    m_imageView->setGeometry(0, imageTop, w, int(m_imageHeight));
}

void LMRDailyUploadViewController::dailyTap(int tag) {
    for (const auto& b : m_typeButtons)
        b->setTitleColor(palette::Muted);
    // Example: tag 2 stores type 6 and colours only the third button with the theme colour. An
    // index outside the list still sets a type but leaves every button muted.
    m_dailyType = dailyTypeForTag(tag);
    if (tag >= 0 && tag < m_typeButtons.size()) m_typeButtons[tag]->setTitleColor(palette::Theme);
}

void LMRDailyUploadViewController::imageViewTap() {
    using platform::ImagePickerController;
    auto* picker = ImagePickerController::fromPhotoLibrary(
        this, [this](ImagePickerController* p, const platform::PickedMedia& media) {
            imagePickerControllerDidFinishPicking(p, media);
        });
    picker->present(view());
}

void LMRDailyUploadViewController::imagePickerControllerDidFinishPicking(
    platform::ImagePickerController* picker, const platform::PickedMedia& media) {
    if (media.mediaType != platform::MediaType::Image) return; // the picker stays open
    const QByteArray jpeg = daily::jpegOfPick(media);
    // The picker closes even when the image gave no JPEG bytes. In that case the picture shown
    // before stays, along with its bytes.
    if (picker) picker->dismiss();
    if (jpeg.isEmpty()) return;
    m_imageData = jpeg;
    showImage();
}

void LMRDailyUploadViewController::uploadTap() {
    m_textView->clearFocus();
    platform::TabBarController* tabs = tabBarController();
    // The loading view and the tips hang on the outermost view available, so they stay visible
    // after this screen pops.
    QPointer<QWidget> host =
        tabs ? tabs->view() : (navigationController() ? navigationController()->view() : view());
    QPointer<LMRCommonLoadingView> loading = LMRCommonLoadingView::instanceCommonLoadingView();
    loading->setParent(host);
    loading->show(daily::kPosting);
    const QString text = m_textView->text();
    // Text that Function::empty rejects is sent as a null string rather than as the text itself.
    const QString content = Function::empty(text) ? QString() : text;
    QPointer<LMRDailyUploadViewController> self(this);
    // The poster is captured when the user taps, so the post is counted for whoever sent it even
    // if the signed-in user changes before the reply.
    const SignedInRecord poster = SignedInRecord::current();
    daily::sendDailyPost(
        content, 4, m_imageData,
        [self, host, loading, poster] {
            if (loading) loading->removeFromSuperview();
            // The count is updated even when this screen is already gone, because the post exists
            // on the server either way.
            daily::countDailyPost(poster);
            // Gone back already: nothing else is popped.
            if (self && self->navigationController() &&
                self->navigationController()->topViewController() == self)
                self->navigationController()->popViewController(true);
            if (host) new LMRTipView(daily::kPosted, LMRTipTypeSuccess, host);
        },
        [host, loading](const requests::Error& error) {
            if (loading) loading->removeFromSuperview();
            // The failure tip uses the error's text, with daily::kPostFailed given as its
            // fallback. The screen is not popped, so the user can try again.
            if (host) new LMRTipView(error.text(daily::kPostFailed), LMRTipTypeFailure, host);
        });
}
