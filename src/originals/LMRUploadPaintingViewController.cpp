/*
 * Lets a painter publish one picture with a text. viewDidLoad builds a scroll view holding the
 * picture preview and, below it, a white panel with the text view, then shows the picture decoded
 * from the bytes set beforehand. showPicture sets the preview height from the picture's
 * proportions and lays out again. Tapping the picture opens a photo picker whose pick replaces
 * both the bytes and the preview. While the screen is shown, notifications drive the button's
 * state and the keyboard room, and uploadTap sends the text and bytes through a FormSubmit.
 */
#include "LMRUploadPaintingViewController.h"

#include "OriginalsRequests.h"
#include "core/LMRConfigManager.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/base/NotificationCenter.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "shell/FormSubmit.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/ViewCategories.h"

namespace {
// The painter's count of paintings, one higher, kept in the archived user.
void countOneMorePainting(const originals::SenderRecord& painter) {
    painter([](LMRUserInfoModel& user) { ++user.originalNum; });
}
} // namespace

LMRUploadPaintingViewController::LMRUploadPaintingViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRUploadPaintingViewController::viewDidLoad() {
    setTitle(QStringLiteral("上传原创"));
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, true);
    view()->setStyleSheet(QStringLiteral("background-color: white;"));
    m_rightItem = new platform::BarButtonItem(QStringLiteral("上传"), [this] { uploadTap(); });
    // Disabled until the text view holds some text.
    m_rightItem->setEnabled(false);
    navigationItem()->setRightBarButtonItem(m_rightItem);

    m_scrollView = new platform::ScrollView(view());
    m_scrollView->setAlwaysBounceVertical(true);
    m_paintImage = new platform::ImageView;
    // Stretching to fill does not distort, since showPicture gives the frame the picture's own
    // proportions.
    m_paintImage->setContentMode(platform::ImageView::ContentMode::ScaleToFill);
    m_paintImage->setBackgroundColor(palette::Placeholder);
    m_bottomView = new platform::View;
    m_bottomView->setBackgroundColor(Qt::white);
    // The text view is a child of the panel, so its frame in layoutContent is relative to the
    // panel.
    m_textView = new platform::TextView(m_bottomView);
    m_textView->setPlaceholder(QStringLiteral("说点什么.."));
    m_textView->setFont(palette::systemFont(palette::TextSize::Body));
    m_scrollView->addSubview(m_paintImage, QRectF());
    m_scrollView->addSubview(m_bottomView, QRectF());

    (new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { didTapAnyWhere(); }, view()))
        ->addToView(view());
    (new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { paintingTap(); },
                                        m_paintImage))
        ->addToView(m_paintImage);

    QImage picture;
    // Empty or undecodable bytes leave the picture null, which showPicture turns into a
    // zero-height preview.
    picture.loadFromData(m_imageData);
    showPicture(picture);
}

void LMRUploadPaintingViewController::showPicture(const QImage& picture) {
    m_paintImage->setImage(picture);
    // Bytes that are no picture give an empty preview rather than a division by a zero width.
    const double w = platform::Screen::width();
    // For a 1000 × 1500 picture on a 375-wide screen this is 1.5 × 375 = 562.5, truncated to 562.
    m_previewHeight =
        picture.isNull() || picture.width() <= 0 ? 0 : int(double(picture.height()) / picture.width() * w);
    layoutContent();
}

void LMRUploadPaintingViewController::layoutContent() {
    if (!m_scrollView) return;
    const int w = platform::Screen::width();
    m_scrollView->setGeometry(view()->rect());
    m_scrollView->setSubviewFrame(m_paintImage, QRectF(0, 0, w, m_previewHeight));
    // The panel starts where the preview ends, so the content height is the preview plus the
    // panel's 160.
    m_scrollView->setSubviewFrame(m_bottomView, QRectF(0, m_previewHeight, w, kBottomViewHeight));
    m_textView->setGeometry(10, 10, w - 20, kBottomViewHeight - 20);
    m_scrollView->setContentSize(QSizeF(w, contentHeight()));
}

void LMRUploadPaintingViewController::viewDidLayoutSubviews() {
    layoutContent();
}

void LMRUploadPaintingViewController::viewWillAppear(bool) {
    auto& centre = platform::NotificationCenter::defaultCenter();
    // Every appearance adds these three observers; viewWillDisappear removes the same three names,
    // so the two lists must change together.
    centre.addObserver(this, platform::TextView::TextDidChangeNotification,
                       [this](const platform::Notification&) { changeText(); });
    centre.addObserver(this, platform::Keyboard::WillShowNotification,
                       [this](const platform::Notification& n) { keyboardWillShowHide(n.userInfo, true); });
    centre.addObserver(this, platform::Keyboard::WillHideNotification,
                       [this](const platform::Notification& n) { keyboardWillShowHide(n.userInfo, false); });
}

void LMRUploadPaintingViewController::viewWillDisappear(bool) {
    auto& centre = platform::NotificationCenter::defaultCenter();
    for (const QString& name :
         {platform::TextView::TextDidChangeNotification, platform::Keyboard::WillShowNotification,
          platform::Keyboard::WillHideNotification})
        centre.removeObserver(this, name);
}

// The text sits below the picture: while the painter types, the form keeps
// room for the keyboard under its content and scrolls the text into view
// above it.
void LMRUploadPaintingViewController::keyboardWillShowHide(const QVariantMap& userInfo, bool showing) {
    if (!m_scrollView) return;
    int covered = 0;
    if (showing) {
        const QRect keyboard = userInfo.value(platform::Keyboard::FrameEndKey).toRect();
        const int keyboardTop = m_scrollView->mapFrom(m_scrollView->window(), keyboard.topLeft()).y();
        // The covered part is the stretch of the scroll view below the keyboard's top, in
        // scroll-view coordinates: with a height of 667 and a keyboard top at 401 it is 266. A
        // keyboard lying below the view gives a negative difference, which is clamped to 0.
        covered = qBound(0, m_scrollView->height() - keyboardTop, m_scrollView->height());
    }
    // Hiding sets the bottom inset back to 0.
    m_scrollView->setContentInset(QMarginsF(0, 0, 0, covered));
    // The panel is scrolled into view only while the text view has focus.
    if (showing && m_textView && m_textView->hasFocus())
        m_scrollView->scrollRectToVisible(m_scrollView->subviewFrame(m_bottomView), true);
}

int LMRUploadPaintingViewController::keyboardRoom() const {
    // Reads back the bottom inset set by keyboardWillShowHide; returns 0 before the view loads.
    return m_scrollView ? int(m_scrollView->contentInset().bottom()) : 0;
}

void LMRUploadPaintingViewController::changeText() {
    // Only the text counts here; a missing picture is caught in uploadTap.
    if (m_rightItem && m_textView) m_rightItem->setEnabled(!m_textView->text().isEmpty());
}

void LMRUploadPaintingViewController::didTapAnyWhere() {
    platform::endEditing(view());
}

void LMRUploadPaintingViewController::paintingTap() {
    platform::endEditing(view());
    // The picker is made once and reused; if it has been destroyed, the guarded pointer is null
    // and a new one is made.
    if (!m_picker) {
        m_picker = new platform::ImagePickerController(this);
        m_picker->setSourceType(platform::ImagePickerController::SourceType::PhotoLibrary);
        m_picker->setAllowsEditing(false);
        // Every media type of the library is offered, which is why didFinishPicking checks for a
        // picture.
        m_picker->setMediaTypes(platform::ImagePickerController::availableMediaTypes(
            platform::ImagePickerController::SourceType::PhotoLibrary));
        m_picker->setPickHandler(
            [this](platform::ImagePickerController* picker, const platform::PickedMedia& media) {
                didFinishPicking(picker, media);
            });
    }
    m_picker->present(view());
}

void LMRUploadPaintingViewController::didFinishPicking(platform::ImagePickerController* picker,
                                                       const platform::PickedMedia& media) {
    // Only a picture is taken; for anything else the picker stays open.
    if (media.mediaType != platform::MediaType::Image || media.originalImage.isNull()) return;
    // The picture is turned upright before encoding, so the sent bytes and the preview agree.
    const QImage upright = FixOrientation::fixOrientation(media.originalImage, ImageOrientation::Up);
    if (picker) picker->dismiss();
    // The new bytes replace the old ones, so the next upload sends this picture.
    m_imageData = platform::Images::jpeg(upright, 100);
    showPicture(upright);
}

void LMRUploadPaintingViewController::uploadTap() {
    platform::endEditing(view());
    // Disabled before the submit starts, so a second tap cannot send the form again; the button is
    // handed to the submit through enabling.
    m_rightItem->setEnabled(false);
    const shell::FormSubmit submit(this, {QStringLiteral("上传中"), QStringLiteral("糟了，上传失败！")},
                                   shell::FormSubmit::enabling(m_rightItem));
    // No picture, or one that did not encode: nothing worth sending.
    if (m_imageData.isEmpty()) return submit.end(requests::Error());

    QPointer<LMRUploadPaintingViewController> self(this);
    // No context: a success counts the painting even when the screen has gone.
    originals::uploadPainting(
        m_textView->text(), m_imageData, submit.succeeded([self](const originals::SenderRecord& painter) {
            countOneMorePainting(painter);
            // The alert needs the screen, so it is skipped once the screen is gone; its button
            // pops the screen through popSoon.
            if (!self) return;
            platform::AlertController::alert({}, QStringLiteral("上传成功"), QStringLiteral("确定"), {},
                                             [self](int) { Function::popSoon(self); })
                ->show(self->view());
        }),
        submit.failed());
}
