/*
 * Builds the share card off screen and paints it into a bitmap. fill sets the picture and texts
 * and sizes the widget: 800 wide, the picture's height scaled to that width, plus a band that
 * grows by the wrapped text. setAvatar can come afterwards, and render then paints the whole
 * widget. layout places every child from the current height and band height. It runs on each
 * resize, after fill and after the band height is set.
 */
#include "LMRSharedMaskView.h"

#include "Palette.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr int kAvatarSize = 100;
constexpr int kAvatarRadius = 50;
constexpr int kAvatarBorder = 3;
constexpr int kSideMargin = 40;
constexpr int kTextLeft = 165;

QFont systemFont(int pixelSize, bool bold = false) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// The avatar: a round picture in a white ring.
class AvatarView : public platform::ImageView {
public:
    using platform::ImageView::ImageView;

protected:
    // Everything is clipped to the circle, so the picture and the placeholder colour behind it
    // stay round. With no avatar, only the placeholder shows.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRectF bounds(rect());
        QPainterPath circle;
        circle.addRoundedRect(bounds, kAvatarRadius, kAvatarRadius);
        p.save();
        p.setClipPath(circle);
        p.fillRect(bounds, palette::Placeholder);
        if (!image().isNull()) p.drawImage(imageRect(), image());
        p.restore();
        p.setPen(QPen(Qt::white, kAvatarBorder));
        p.setBrush(Qt::NoBrush);
        // Insetting by half the pen width keeps the 3-wide ring wholly inside the 100 × 100
        // bounds. The radius shrinks by the same amount so the ring stays a circle.
        const qreal inset = kAvatarBorder / 2.0;
        p.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), kAvatarRadius - inset,
                          kAvatarRadius - inset);
    }
};

} // namespace

LMRSharedMaskView* LMRSharedMaskView::instanceLMRSharedMaskView() {
    return new LMRSharedMaskView;
}

LMRSharedMaskView::LMRSharedMaskView(QWidget* parent) : QWidget(parent) {
    // The card is never shown; it exists only to be rendered by render().
    setAttribute(Qt::WA_DontShowOnScreen);
    // The white window fill gives the band its white background in the bitmap.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_sharedImage = new platform::ImageView(this);
    m_sharedImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_avatarImage = new AvatarView(this);
    m_avatarImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_nickNameLabel = new platform::Label(this);
    m_nickNameLabel->setFont(systemFont(28, true));
    m_nickNameLabel->setTextColor(palette::TextDark);
    m_contentLabel = new platform::Label(this);
    m_contentLabel->setFont(systemFont(kContentFontSize));
    m_contentLabel->setTextColor(palette::TextMedium);
    m_contentLabel->setNumberOfLines(0);
    m_contentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The card starts at 800 × 990, a square picture over the default 190-high band, until fill
    // sizes it.
    resize(kWidth, kWidth + m_bandHeight);
}

void LMRSharedMaskView::setSharedImageBottomConstraint(int height) {
    m_bandHeight = height;
    layout();
}

int LMRSharedMaskView::contentHeight(const QString& text) {
    if (text.isEmpty()) return 0;
    const QFontMetricsF metrics(systemFont(kContentFontSize));
    // The 1e7-high box lets the text wrap without a height limit. The font must match the content
    // label's, so the measured height fits what the label draws. ceil rounds up so the last line
    // is not cut off.
    const QRectF r = metrics.boundingRect(QRectF(0, 0, kContentWidth, 1e7),
                                          Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
    return int(std::ceil(r.height()));
}

void LMRSharedMaskView::fill(const QImage& picture, const QString& nickname, const QString& content) {
    m_sharedImage->setImage(picture);
    m_nickNameLabel->setText(nickname);
    m_contentLabel->setText(content);
    const int t = contentHeight(content);
    // The band is 161 plus the text height. If contentHeight gives 60, the band is 221; empty text
    // gives 161.
    m_bandHeight = kLaidOutBandHeight - 29 + t;
    const QSizeF size = picture.deviceIndependentSize();
    // A 1600 × 1200 picture gives lround(800 × 1200 / 1600) = 600. A picture of zero width, such
    // as a null image, gives no picture area.
    const int pictureHeight = size.width() > 0 ? int(std::lround(kWidth * size.height() / size.width())) : 0;
    resize(kWidth, pictureHeight + m_bandHeight);
    // resize sends no resize event when the size does not change, so layout is called here as
    // well.
    layout();
}

void LMRSharedMaskView::setAvatar(const QImage& avatar) {
    m_avatarImage->setImage(avatar);
}

void LMRSharedMaskView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layout();
}

void LMRSharedMaskView::layout() {
    // The picture takes whatever height is left above the band, never negative.
    const int pictureHeight = qMax(0, height() - m_bandHeight);
    m_sharedImage->setGeometry(0, 0, kWidth, pictureHeight);
    m_avatarImage->setGeometry(kSideMargin, pictureHeight + 25, kAvatarSize, kAvatarSize);
    m_nickNameLabel->setGeometry(kTextLeft, pictureHeight + 30, kWidth - kTextLeft - kSideMargin, 36);
    // The content label gets exactly the text height that fill added, for example 60 for a band of
    // 221.
    m_contentLabel->setGeometry(kTextLeft, pictureHeight + 76, kContentWidth,
                                qMax(0, m_bandHeight - (kLaidOutBandHeight - 29)));
}

QImage LMRSharedMaskView::render() {
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    // Scale 1 makes the bitmap one pixel per point, so it is 800 pixels wide on any screen.
    image.setDevicePixelRatio(1);
    image.fill(Qt::transparent);
    QWidget::render(&image);
    return image;
}
