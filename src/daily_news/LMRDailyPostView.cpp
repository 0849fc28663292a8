/*
 * Builds a full-screen composer for a daily post and the controller that hosts it. The constructor
 * makes a dimming close area, a white box holding the text view, four type buttons and the send
 * button, and a tilted picture frame parented to the composer so it can overlap the box;
 * resizeEvent places them all from the current width. Tapping the frame hides the composer and
 * opens the photo library, and a picked image becomes JPEG data shown in the frame. Send locks the
 * controls, shows a loading view and hands text, type and picture to daily::sendDailyPost; success
 * fades the composer away, while failure restores the controls through sendFailed.
 */
#include "LMRDailyPostView.h"

#include "DailyPosting.h"
#include "DailyRequests.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/services/Services.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/Function.h"
#include "shell/LMRCommonLoadingView.h"
#include "shell/LMRTipView.h"
#include "shell/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

const QString LMRDailyPostView::kPlaceholder = QStringLiteral("说点什么吧");
const QString LMRDailyPostView::kSend = QStringLiteral("发布");

namespace {
// Indexed by tag minus 1, so the order of kTypes fixes which title and icon each tag 1 to 4 gets.
struct TypeButton {
    const char16_t* title;
    const char* icon;
};
constexpr TypeButton kTypes[] = {{u"CP", "daily-cp-icon"},
                                 {u"周边", "daily-zhoubian-icon"},
                                 {u"COS", "daily-cos-icon"},
                                 {u"日常", "daily-richang-icon"}};

} // namespace

LMRDailyPostView* LMRDailyPostView::instanceDailyPostView() {
    // The constructor is private, so this is the way in; the view is made without a parent and the
    // caller parents it.
    return new LMRDailyPostView;
}

LMRDailyPostView::LMRDailyPostView(QWidget* parent) : platform::View(parent) {
    setGeometry(platform::Screen::bounds());
    setBackgroundColor(Qt::transparent);
    m_type = 1;

    m_closeView = new platform::View(this);
    m_closeView->setBackgroundColor(palette::Dim);
    m_box = new platform::View(this);
    m_box->setBackgroundColor(Qt::white);
    m_box->setCornerRadius(8);

    // Parented to the composer rather than to `m_box`, so it is not clipped to the box and can
    // stand over its top edge.
    m_postImageView = new LMRTiltedPictureFrame(QSizeF(kFrameSide, kFrameSide), kTilt, this);

    m_textView = new platform::TextView(m_box);
    m_textView->setPlaceholder(kPlaceholder);
    m_textView->setFont(palette::systemFont(palette::TextSize::Body));
    connect(m_textView, &QTextEdit::textChanged, this, &LMRDailyPostView::textViewDidChange);

    for (int tag = 1; tag <= 4; ++tag) {
        auto* b = new platform::Button(m_box);
        b->setImage(platform::Images::named(typeIconName(tag)));
        b->setTitle(QString::fromUtf16(kTypes[tag - 1].title));
        b->setTitleColor(palette::TextDark);
        b->setCornerRadius(4);
        // Each button's lambda captures its own tag, which dailyTypeBtnTap uses as the type.
        connect(b, &platform::Button::clicked, this, [this, tag] { dailyTypeBtnTap(tag); });
        m_typeButtons << b;
    }
    m_sendBtn = new platform::Button(m_box);
    m_sendBtn->setTitle(kSend);
    m_sendBtn->setTitleColor(Qt::white);
    m_sendBtn->setBackgroundColor(palette::Theme);
    m_sendBtn->setCornerRadius(4);
    // Disabled until textViewDidChange sees text.
    m_sendBtn->setEnabled(false);
    connect(m_sendBtn, &platform::Button::clicked, this, &LMRDailyPostView::sendBtnTap);

    platform::onTap(m_box, [this] { m_textView->clearFocus(); });
    platform::onTap(m_closeView, [this] { closeTap(); });
    platform::onTap(m_postImageView, [this] { postImageViewTap(); });
    // Selects the first type and paints its highlight, so one button is always marked.
    dailyTypeBtnTap(1);
}

// Copies the QPointer list out as raw pointers; a destroyed button comes back null.
QList<platform::Button*> LMRDailyPostView::typeButtons() const {
    QList<platform::Button*> out;
    for (const auto& b : m_typeButtons)
        out << b;
    return out;
}

void LMRDailyPostView::resizeEvent(QResizeEvent* event) {
    platform::View::resizeEvent(event);
    const int w = width();
    m_closeView->setGeometry(rect());
    // Box at x 20, y 190, 260 high: on a 375-wide view it is 335 wide.
    m_box->setGeometry(20, 190, w - 40, 260);
    // A 160 side turned 12 degrees spans about 190, plus 2 gives 192; centred on y 150 the frame
    // runs from 54 to 246, overlapping the box top at 190 by 56.
    const QSize frame = LMRTiltedPictureFrame::boundingSize(QSizeF(kFrameSide, kFrameSide), kTilt);
    // The frame stands over the top of the box.
    m_postImageView->setGeometry(w / 2 - frame.width() / 2, 150 - frame.height() / 2, frame.width(),
                                 frame.height());
    const int bw = m_box->width();
    m_textView->setGeometry(15, 30, bw - 30, 130);
    // The box width less 30 of margins and 30 for three gaps of 10, split four ways: 335 gives 68,
    // with buttons at 15, 93, 171 and 249.
    const int typeWidth = (bw - 30 - 30) / 4;
    for (int i = 0; i < m_typeButtons.size(); ++i)
        m_typeButtons[i]->setGeometry(15 + i * (typeWidth + 10), 170, typeWidth, 30);
    m_sendBtn->setGeometry(15, 212, bw - 30, 36);
    // Keeps the frame drawn above the box.
    m_postImageView->raise();
}

LMRTiltedPictureFrame::LMRTiltedPictureFrame(const QSizeF& frameSize, double angle, QWidget* parent)
    : platform::View(parent), m_frameSize(frameSize), m_angle(angle) {
    setBackgroundColor(Qt::transparent);
}

QSize LMRTiltedPictureFrame::boundingSize(const QSizeF& frameSize, double angle) {
    // Rotates the frame rectangle, takes its bounding rectangle, rounds it, and adds 2, leaving a
    // pixel of margin on each side once centred.
    return QTransform().rotate(angle).mapRect(QRectF(QPointF(), frameSize)).size().toSize() + QSize(2, 2);
}

void LMRTiltedPictureFrame::setImage(const QImage& image) {
    m_image = image;
    update();
}

void LMRTiltedPictureFrame::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // All drawing is done about the view's centre, turned by `m_angle` degrees, so the frame sits
    // centred in its bounding box.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(m_angle);
    const QRectF frame(-m_frameSize.width() / 2, -m_frameSize.height() / 2, m_frameSize.width(),
                       m_frameSize.height());
    QPainterPath outline;
    outline.addRoundedRect(frame, 4, 4);
    p.fillPath(outline, palette::Placeholder);
    if (!m_image.isNull()) {
        // Filled with the picture's aspect kept, cut to the frame.
        const QSizeF fill = QSizeF(m_image.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        p.save();
        p.setClipPath(outline);
        p.drawImage(QRectF(frame.center() - QPointF(fill.width() / 2, fill.height() / 2), fill), m_image);
        p.restore();
    } else {
        p.setPen(palette::Muted);
        p.setFont(palette::systemFont(palette::TextSize::Body));
        p.drawText(frame, Qt::AlignCenter, QStringLiteral("点击选择图片"));
    }
    // The white 3-wide border is drawn last, over the picture or the hint.
    p.setPen(QPen(Qt::white, 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
}

void LMRDailyPostView::closeTap() {
    platform::removeFromSuperview(this);
}

void LMRDailyPostView::dailyTypeBtnTap(int tag) {
    // Tags outside 1 to 4 are ignored, which keeps `m_typeButtons[tag - 1]` within the four
    // buttons.
    if (tag < 1 || tag > 4) return;
    m_type = tag;
    for (const auto& b : m_typeButtons)
        b->setBackgroundColor(palette::Placeholder);
    m_typeButtons[tag - 1]->setBackgroundColor(palette::withAlpha(palette::Theme, 0.25));
}

QString LMRDailyPostView::typeIconName(int tag) {
    if (tag < 1 || tag > 4) return {};
    return QString::fromLatin1(kTypes[tag - 1].icon);
}

void LMRDailyPostView::textViewDidChange() {
    m_sendBtn->setEnabled(!Function::empty(m_textView->text()));
}

// The composer goes fully transparent while the picker is up; cancel and a finished pick set it
// back to 1.
void LMRDailyPostView::postImageViewTap() {
    using platform::ImagePickerController;
    auto* picker = ImagePickerController::fromPhotoLibrary(
        this, [this](ImagePickerController* p, const platform::PickedMedia& media) {
            imagePickerControllerDidFinishPicking(p, media);
        });
    picker->setCancelHandler([this](ImagePickerController*) { platform::setAlpha(this, 1); });
    platform::setAlpha(this, 0);
    picker->present(window());
}

void LMRDailyPostView::imagePickerControllerDidFinishPicking(platform::ImagePickerController* picker,
                                                             const platform::PickedMedia& media) {
    // Non-image media return at once.
    if (media.mediaType != platform::MediaType::Image) return;
    const QByteArray jpeg = daily::jpegOfPick(media);
    // A pick that yields no JPEG keeps the earlier picture, but the picker is still dismissed and
    // the composer shown.
    if (!jpeg.isEmpty()) {
        m_imageData = jpeg;
        m_postImageView->setImage(QImage::fromData(jpeg));
    }
    if (picker) picker->dismiss();
    platform::setAlpha(this, 1);
}

void LMRDailyPostView::sendFailed(const QString& why) {
    // Undoes each change sendBtnTap made: send enabled, the close area taking taps again, its
    // title back, and the loading view gone, plus a failure tip.
    m_sendBtn->setEnabled(true);
    m_closeView->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_sendBtn->setTitle(kSend);
    new LMRTipView(why, LMRTipTypeFailure, this);
    if (m_loading) m_loading->removeFromSuperview();
}

void LMRDailyPostView::sendBtnTap() {
    m_sendBtn->setEnabled(false);
    // While posting, the close area lets taps through, so the composer cannot be closed mid-send.
    m_closeView->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    m_sendBtn->setTitle(daily::kPosting);
    m_textView->clearFocus();
    m_loading = LMRCommonLoadingView::instanceCommonLoadingView();
    m_loading->setParent(this);
    m_loading->show(daily::kPosting);
    // Nothing to post without a picture.
    if (m_imageData.isEmpty()) return sendFailed(daily::kPostFailed);
    // The callbacks may run after the composer is gone; `self` turns null then, and only
    // countDailyPost still runs.
    QPointer<LMRDailyPostView> self(this);
    const SignedInRecord poster = SignedInRecord::current();
    const auto posted = [self, poster] {
        daily::countDailyPost(poster);
        if (!self) return;
        self->m_closeView->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        if (self->m_loading) self->m_loading->removeFromSuperview();
        // The success tip goes on the owner's view, so it stays while the composer fades and is
        // removed.
        if (platform::ViewController* owner = Function::viewController(self))
            new LMRTipView(daily::kPosted, LMRTipTypeSuccess, owner->view());
        // Alpha animates to 0, and the completion removes the composer if it still exists.
        platform::ViewAnimation::animate(
            500, [v = self.data()] { platform::setAlpha(v, 0); },
            [self](bool) {
                if (self) platform::removeFromSuperview(self);
            },
            self);
    };
    daily::sendDailyPost(m_textView->text(), m_type, m_imageData, posted,
                         [self](const requests::Error& error) {
                             // The failure reports the error's text, with kPostFailed given as the
                             // fallback.
                             if (self) self->sendFailed(error.text(daily::kPostFailed));
                         });
}

void LMRDailyPostViewHostController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    setTitle(QStringLiteral("发布日常"));
    setHidesBottomBarWhenPushed(true);
    // The composer is parented to the controller's view and sized to its rectangle.
    m_postView = LMRDailyPostView::instanceDailyPostView();
    m_postView->setParent(view());
    m_postView->setGeometry(view()->rect());
    m_postView->show();
}

void LMRDailyPostViewHostController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    // The navigation bar is shown again on every appearance.
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}
