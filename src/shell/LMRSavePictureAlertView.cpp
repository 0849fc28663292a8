/*
 * Bottom sheet with a standard-definition row, a high-definition row and cancel, over a dimmed
 * full-screen view that springs in during construction. The standard row saves the already held
 * m_sdImage; the high row downloads m_hdDownloadURL behind a loading view that shows percent
 * progress. Both rows start closing the sheet at once and report results through QPointers to
 * widgets on the owner screen, so the callbacks outlive the sheet. The chosen quality is stored
 * under KeySavePictureType and marked with a tick when the sheet opens again.
 */
#include "LMRSavePictureAlertView.h"

#include "LMRCommonLoadingView.h"
#include "LMRTipView.h"
#include "Palette.h"
#include "core/Coerce.h"
#include "core/LMRConstant.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/Geometry.h"
#include "platform/base/ImageLoader.h"
#include "platform/services/Services.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/ViewController.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

using platform::ViewAnimation;

namespace {
const QString kSaved = QStringLiteral("保存成功\n(๑•ᴗ•๑)");
const QString kFailed = QStringLiteral("保存失败\n(｡•ˇ‸ˇ•｡)");
// Rows are 50 high; the 8-point gap sets cancel apart from the two save rows.
constexpr int kRow = 50;
constexpr int kGap = 8;

QPushButton* row(const QString& title, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    // Content aligned to the left.
    b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding-left: 20px; border: none;"
                                    " background: white; color: %1; font-size: %2; }"
                                    "QPushButton:pressed { background: %3; }")
                         .arg(palette::TextDark.name(), palette::cssSize(palette::TextSize::Callout),
                              palette::Placeholder.name()));
    return b;
}

QLabel* tick(QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("✓"), parent);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2; font-weight: bold;")
                         .arg(palette::Theme.name(), palette::cssSize(palette::TextSize::Title)));
    // The tick lets taps through to the row button beneath it.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    l->hide();
    return l;
}
} // namespace

LMRSavePictureAlertView* LMRSavePictureAlertView::instanceView() {
    return new LMRSavePictureAlertView;
}

LMRSavePictureAlertView::LMRSavePictureAlertView(QWidget* parent)
    : platform::View(parent), m_actionView(new platform::View(this)),
      m_sdBtn(row(QStringLiteral("保存标清图片"), m_actionView)),
      m_hdBtn(row(QStringLiteral("保存高清图片"), m_actionView)),
      m_cancelBtn(row(QStringLiteral("取消"), m_actionView)), m_sdSelected(tick(m_actionView)),
      m_hdSelected(tick(m_actionView)) {
    const QRect screen = platform::Screen::bounds();
    setGeometry(screen);
    setBackgroundColor(palette::Dim);
    // 3·50 + 1 + 8 = 159: a 1-point divider between the save rows and the gap before cancel, which
    // starts at y 109.
    const int boxHeight = 3 * kRow + 1 + kGap;
    const QRect box(0, screen.height() - boxHeight, screen.width(), boxHeight);
    m_actionView->setGeometry(box);
    m_actionView->setBackgroundColor(palette::SheetBackground);
    m_sdBtn->setGeometry(0, 0, box.width(), kRow);
    m_hdBtn->setGeometry(0, kRow + 1, box.width(), kRow);
    m_cancelBtn->setGeometry(0, 2 * kRow + 1 + kGap, box.width(), kRow);
    m_sdSelected->setGeometry(box.width() - 50, 0, 40, kRow);
    m_hdSelected->setGeometry(box.width() - 50, kRow + 1, 40, kRow);
    // Raised so the ticks paint over the row buttons whatever order they were created in.
    m_sdSelected->raise();
    m_hdSelected->raise();
    connect(m_sdBtn, &QPushButton::clicked, this, [this] { sdTap(); });
    connect(m_hdBtn, &QPushButton::clicked, this, [this] { hdTap(); });
    connect(m_cancelBtn, &QPushButton::clicked, this, [this] { cancelTap(); });

    // A stored 1 or 2 shows the matching tick; any other value leaves both hidden, as tick() made
    // them.
    switch (coerce::toInt(UserDefaultsManager::valueForKey(LMRConstant::KeySavePictureType))) {
    case 2:
        m_sdSelected->hide();
        m_hdSelected->show();
        break;
    case 1:
        m_sdSelected->show();
        m_hdSelected->hide();
        break;
    default:
        break;
    }

    // The sheet starts transparent with its panel just below the screen, then a 300 ms spring
    // brings it to full opacity and its resting frame.
    platform::setAlpha(this, 0);
    const QRect rest = platform::frame(m_actionView);
    platform::setFrame(m_actionView, QRect(rest.x(), screen.height(), rest.width(), rest.height()));
    ViewAnimation::animateSpring(300, 0, 1.0, 0, [this, rest] {
        platform::setAlpha(this, 1);
        platform::setFrame(m_actionView, rest);
    });
}

QWidget* LMRSavePictureAlertView::ownerView() const {
    // Outside any controller's view, the parent widget takes the tips.
    if (auto* owner = platform::ViewController::viewControllerOf(this)) return owner->view();
    return parentWidget();
}

QString LMRSavePictureAlertView::progressText(qint64 received, qint64 expected) {
    // An unknown or zero total gives empty text, so the label keeps its last value; 512 of 2048
    // gives "25.0%".
    if (expected <= 0) return {};
    const float percent = float(received) / float(expected) * 100.0f;
    return QString::asprintf("%.1f%%", double(percent));
}

void LMRSavePictureAlertView::sdTap() {
    // Once closing, further taps are ignored, so a double tap cannot save twice.
    if (m_closing) return;
    // The tip waits for the library's answer and goes to the screen, which
    // outlives the chooser; a picture that has not loaded is never saved.
    QPointer<QWidget> owner(ownerView());
    const auto tell = [owner](bool saved) {
        if (owner)
            new LMRTipView(saved ? kSaved : kFailed, saved ? LMRTipTypeSuccess : LMRTipTypeFailure, owner);
    };
    // With no picture held, the failure tip shows at once.
    if (m_sdImage.isNull())
        tell(false);
    else
        platform::Services::photoLibrary().saveImage(
            m_sdImage, [tell](const platform::PhotoSaveResult& result) { tell(result.ok); }, owner);
    // Removal waits for the 200 ms fade, so the ticks still exist when handleSelectedImage updates
    // them.
    cancelTap();
    handleSelectedImage(1);
}

void LMRSavePictureAlertView::hdTap() {
    if (m_closing) return;
    QPointer<LMRCommonLoadingView> loading(LMRCommonLoadingView::instanceCommonLoadingView());
    // Without an owner the loading view is shown with no parent.
    if (QWidget* host = ownerView()) loading->setParent(host);
    loading->show(QStringLiteral("0%"));
    cancelTap();
    // The fetch outlives the chooser; the picture is saved even when the
    // screen that showed the progress has gone.
    platform::ImageLoader::shared().downloader().download(
        QUrl(m_hdDownloadURL), platform::ImageDownloader::Priority::Low,
        [loading](qint64 received, qint64 expected) {
            const QString text = progressText(received, expected);
            // Progress is dropped once the loading view has gone, or when the total is unknown.
            if (loading && !text.isEmpty()) loading->tipLabel()->setText(text);
        },
        [loading](const QByteArray& data, const platform::ImageLoadError& error) {
            // A download error and undecodable bytes both end as a null image and the failure
            // text.
            const QImage image = error ? QImage() : platform::ImageLoader::decode(data);
            if (image.isNull()) {
                if (loading) loading->hide(kFailed);
                return;
            }
            platform::Services::photoLibrary().saveImage(image,
                                                         [loading](const platform::PhotoSaveResult& result) {
                                                             if (loading)
                                                                 loading->hide(result.ok ? kSaved : kFailed);
                                                         });
        });
    // Choice 2 is stored at once, whatever the download's outcome.
    handleSelectedImage(2);
}

void LMRSavePictureAlertView::cancelTap() {
    if (m_closing) return;
    m_closing = true;
    // The finish callback checks the QPointer and removes the sheet only if it still exists and
    // the fade finished.
    QPointer<LMRSavePictureAlertView> self(this);
    ViewAnimation::animate(
        200, 0, platform::AnimationCurve::EaseInOut, [this] { platform::setAlpha(this, 0); },
        [self](bool finished) {
            if (self && finished) self->removeFromSuperview();
        },
        this);
}

void LMRSavePictureAlertView::handleSelectedImage(int choice) {
    // Values outside 0–2 are ignored; 0 clears both ticks without storing anything.
    if (choice < 0 || choice > 2) return;
    m_sdSelected->setVisible(choice == 1);
    m_hdSelected->setVisible(choice == 2);
    if (choice != 0) UserDefaultsManager::saveValue(choice, LMRConstant::KeySavePictureType);
}
