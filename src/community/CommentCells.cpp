/*
 * Provides the comment list's cells. The base cell lays out the avatar, name, floor number, text
 * and time, plus a prompt strip that slides in from above. One subclass adds a picture body for
 * picture comments, and the other adds a box quoting the comment being replied to. Each
 * setCommentModel increments m_fills, and image-load and animation callbacks compare against it,
 * so a reused cell ignores callbacks meant for an earlier model. A subclass fills the base first,
 * then its own views, then calls layoutSubviews, which hands layoutBody the y just below the text.
 */
#include "CommentCells.h"

#include "CommunityRoutes.h"
#include "platform/Images.h"
#include "platform/ViewAnimation.h"
#include "shell/Function.h"
#include "shell/KVLImageViewController.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"

#include <QFontMetricsF>

namespace community {

const QString LMRCommentCollectionViewCell::Identifier = QStringLiteral("LMRCommentCollectionViewCell");
const QString LMRReplyCommentCollectionViewCell::Identifier =
    QStringLiteral("LMRReplyCommentCollectionViewCell");

namespace {
constexpr int kPictureWidth = 120;
constexpr int kQuotePadding = 9;
constexpr int kQuoteTextTop = 28;

// Unlimited lines, aligned top-left, so the text starts where textHeight measured it from.
platform::Label* wrappingLabel(QWidget* parent, const QColor& colour) {
    platform::Label* l = shell::label({.parent = parent, .colour = colour, .size = palette::TextSize::Body});
    l->setNumberOfLines(0);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

platform::ImageView* pictureView(QWidget* parent) {
    auto* view = new platform::ImageView(parent);
    view->setContentMode(platform::ImageView::ContentMode::AspectFill);
    view->setBackgroundColor(palette::Placeholder);
    view->setCornerRadius(2);
    return view;
}
} // namespace

// Gives the content view an opaque white background through its palette.
CommentCellBase::CommentCellBase(QWidget* parent) : platform::CollectionViewCell(parent) {
    setFocusPolicy(Qt::ClickFocus);
    QWidget* content = contentView();
    content->setAutoFillBackground(true);
    QPalette background = content->palette();
    background.setColor(QPalette::Window, Qt::white);
    content->setPalette(background);

    m_avatarImage = new platform::ImageView(content);
    m_avatarImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_avatarImage->setCornerRadius(16);
    m_avatarImage->setBorder(0.5, palette::AvatarBorder);
    m_avatarVIcon = new platform::ImageView(content);
    m_avatarVIcon->setImage(platform::Images::named(QStringLiteral("comment-painter-badge")));
    m_avatarVIcon->setVisible(false);
    m_nickNameLabel =
        shell::label({.parent = content, .colour = palette::CommentName, .size = palette::TextSize::Body});
    m_floorLabel =
        shell::label({.parent = content, .colour = palette::CommentMeta, .size = palette::TextSize::Caption});
    m_floorLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_contentLabel = wrappingLabel(content, palette::CommentText);
    m_timeLabel =
        shell::label({.parent = content, .colour = palette::CommentMeta, .size = palette::TextSize::Caption});

    // Tapping either the avatar or the nickname opens the commenter's user centre; each gesture is
    // parented to its view.
    for (QWidget* view : {static_cast<QWidget*>(m_avatarImage), static_cast<QWidget*>(m_nickNameLabel)})
        (new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { userAction(); }, view))
            ->addToView(view);

    // The prompt strip is a translucent theme-coloured bar, kept hidden above the top edge until
    // showActionPrompt.
    m_actionPromptView = new platform::View(content);
    m_actionPromptView->setBackgroundColor(palette::withAlpha(palette::Theme, 0.92));
    m_actionPromptLabel = shell::label(
        {.parent = m_actionPromptView, .colour = Qt::white, .size = palette::TextSize::Footnote});
    m_actionPromptLabel->setAlignment(Qt::AlignCenter);
    m_actionPromptView->setVisible(false);
}

// Returns 0 for empty text. Otherwise it measures the word-wrapped height in the Body system font,
// using a box of the given width whose height (1e7) is large enough never to clip.
double CommentCellBase::textHeight(const QString& text, double width) {
    if (text.isEmpty()) return 0;
    const QFontMetricsF metrics(palette::systemFont(palette::TextSize::Body));
    return metrics
        .boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text)
        .height();
}

// Takes the keyboard focus and always reports success.
bool CommentCellBase::becomeFirstResponder() {
    setFocus(Qt::OtherFocusReason);
    return true;
}

void CommentCellBase::setCommentModel(const LMRCommentModelPtr& commentModel) {
    // Incremented first, so callbacks still pending for the previous model see a different count
    // and do nothing.
    ++m_fills;
    m_commentModel = commentModel;
    const LMRCommentModel empty;
    // A null model fills every view from a default-constructed LMRCommentModel.
    const LMRCommentModel& c = commentModel ? *commentModel : empty;
    m_avatarImage->setImageWithURL(QUrl(c.avatar), platform::Images::named(QStringLiteral("avatar-default")));
    m_nickNameLabel->setText(c.nickName);
    // The floor number gets a trailing '#', so floor 3 shows as "3#".
    m_floorLabel->setText(QStringLiteral("%1#").arg(c.floor));
    m_contentLabel->setText(c.content);
    m_timeLabel->setText(Function::intervalSinceNowWithTimestamp(double(c.createTime)));
    m_avatarVIcon->setVisible(false);
    // The badge shows only for role 1.
    m_avatarVIcon->setVisible(c.role == 1);
    // Stops any running prompt and parks the strip above the top edge, so a prompt shown for the
    // previous model does not carry over.
    platform::ViewAnimation::removeAnimations(m_actionPromptView);
    m_actionPromptView->setVisible(false);
    platform::setFrame(m_actionPromptView, QRect(0, -kPromptHeight, width(), kPromptHeight));
}

void CommentCellBase::userAction() {
    // Does nothing for a cell without a model.
    if (m_commentModel) routes::pushOtherUserCenter(this, m_commentModel->uid);
}

void CommentCellBase::showActionPrompt(const QString& text) {
    platform::View* strip = m_actionPromptView;
    strip->setVisible(true);
    strip->raise();
    m_actionPromptLabel->setText(text);
    // The frame captured here is normally the parked one, at y = −kPromptHeight. The first spring
    // brings the strip down to y = 0 over 300 ms, and the second sends it back up after a 700 ms
    // delay.
    const QRect frame = platform::frame(strip);
    const quint64 fill = m_fills;
    QPointer<CommentCellBase> self(this);
    platform::ViewAnimation::animateSpring(
        300, 0, 0.8, 0,
        [strip, frame] { platform::setFrame(strip, QRect(QPoint(frame.x(), 0), frame.size())); },
        [self, strip, frame, fill](bool finished) {
            // The return leg runs only if the drop finished and the cell still exists and holds
            // the same model.
            if (!finished || !self || self->m_fills != fill) return;
            platform::ViewAnimation::animateSpring(
                300, 700, 0.8, 0,
                [strip, frame] {
                    platform::setFrame(strip, QRect(QPoint(frame.x(), -frame.height()), frame.size()));
                },
                {}, strip);
        },
        strip);
}

void CommentCellBase::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    layoutSubviews();
}

void CommentCellBase::layoutSubviews() {
    const int w = width();
    m_avatarImage->setGeometry(10, 12, kAvatarSide, kAvatarSide);
    // The badge sits over the avatar's bottom-right corner, 11 points in and 3 points past its
    // edge.
    m_avatarVIcon->setGeometry(10 + kAvatarSide - 11, 12 + kAvatarSide - 11, 14, 14);
    m_avatarVIcon->raise();
    // The nickname ends 80 points before the right edge; the floor label fills 70 of them, leaving
    // a 10-point margin.
    m_nickNameLabel->setGeometry(kTextLeft, 12, w - kTextLeft - 80, 18);
    m_floorLabel->setGeometry(w - 80, 12, 70, 18);
    // A hidden content label counts as zero height, so the body starts at kTextTop. The label gets
    // 2 extra points so its last line is not clipped.
    const int textH =
        !m_contentLabel->isHidden() ? int(std::ceil(textHeight(m_contentLabel->text(), textWidth()))) : 0;
    m_contentLabel->setGeometry(kTextLeft, kTextTop, textWidth(), textH + 2);
    layoutBody(kTextTop + textH);
    // The time label is pinned 21 points above the cell's bottom, whatever the body's height.
    m_timeLabel->setGeometry(kTextLeft, height() - 21, 160, 14);
    const QRect strip = platform::frame(m_actionPromptView);
    // The strip's frame is left to a running animation. Otherwise it keeps its y while shown at or
    // below the top edge and is parked at −kPromptHeight when hidden; its width always follows the
    // cell.
    if (!platform::ViewAnimation::isAnimating(m_actionPromptView))
        platform::setFrame(
            m_actionPromptView,
            QRect(0, strip.y() >= 0 && !m_actionPromptView->isHidden() ? strip.y() : -kPromptHeight, w,
                  kPromptHeight));
    m_actionPromptLabel->setGeometry(0, 0, w, kPromptHeight);
    m_actionPromptView->raise();
}

void CommentCellBase::loadPicture(platform::ImageView* view, platform::TapGestureRecognizer* tap,
                                  const QString& url) {
    // The tap stays disabled until the picture has loaded without error, so there is never an
    // empty picture to open.
    tap->setEnabled(false);
    const quint64 fill = m_fills;
    QPointer<CommentCellBase> self(this);
    QPointer<platform::TapGestureRecognizer> guardedTap(tap);
    view->setImageWithURL(
        QUrl(url), QImage(), {},
        [self, guardedTap, fill](const QImage& image, const platform::ImageLoadError& error, const QUrl&) {
            // Skipped when the cell or the gesture has gone, or when the cell was refilled while
            // the image loaded.
            if (!self || !guardedTap || self->m_fills != fill) return;
            guardedTap->setEnabled(!image.isNull() && error.kind == platform::ImageLoadError::Kind::None);
        });
}

void CommentCellBase::imageViewTap(platform::ImageView* view) {
    // Opens the full-screen viewer only for a view that has an image.
    if (!view || view->image().isNull()) return;
    auto* viewer = new KVLImageViewController(view->image());
    viewer->presentFromImageView(nullptr, view);
}

LMRCommentCollectionViewCell::LMRCommentCollectionViewCell(QWidget* parent) : CommentCellBase(parent) {
    // The picture view and its tap start hidden and disabled until a model with an image fills the
    // cell.
    m_contentImage = pictureView(contentView());
    m_imageTap = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { imageViewTap(); },
                                                    m_contentImage);
    m_imageTap->addToView(m_contentImage);
    m_imageTap->setEnabled(false);
    m_contentImage->setVisible(false);
}

void LMRCommentCollectionViewCell::setCommentModel(const LMRCommentModelPtr& commentModel) {
    CommentCellBase::setCommentModel(commentModel);
    const QString image = commentModel ? commentModel->image : QString();
    // A comment is shown either as text or as a picture, never both, depending on whether the
    // model has an image.
    const bool isText = Function::empty(image);
    contentLabel()->setVisible(isText);
    m_contentImage->setVisible(!isText);
    if (isText) {
        // Cancels any load still running and clears the old picture, so a reused cell shows no
        // stale image.
        m_contentImage->cancelImageLoad();
        m_contentImage->setImage({});
        m_imageTap->setEnabled(false);
    } else {
        loadPicture(m_contentImage, m_imageTap, image);
    }
    // Lays out again because the label's visibility changes the body's height.
    layoutSubviews();
}

void LMRCommentCollectionViewCell::layoutBody(int top) {
    Q_UNUSED(top)
    m_contentImage->setGeometry(kTextLeft, kTextTop, kPictureWidth, kPictureHeight);
}

LMRReplyCommentCollectionViewCell::LMRReplyCommentCollectionViewCell(QWidget* parent)
    : CommentCellBase(parent) {
    m_replyBox = new platform::View(contentView());
    m_replyBox->setBackgroundColor(palette::QuoteBackground);
    m_replyBox->setCornerRadius(3);
    m_replyNickNameLabel = shell::label(
        {.parent = m_replyBox, .colour = palette::CommentName, .size = palette::TextSize::Footnote});
    m_replyContentLabel = wrappingLabel(m_replyBox, palette::CommentMeta);
    m_replyContentImage = pictureView(m_replyBox);
    m_imageTap = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { imageViewTap(); },
                                                    m_replyContentImage);
    m_imageTap->addToView(m_replyContentImage);
    m_imageTap->setEnabled(false);
    m_replyContentImage->setVisible(false);
}

void LMRReplyCommentCollectionViewCell::setCommentModel(const LMRCommentModelPtr& commentModel) {
    CommentCellBase::setCommentModel(commentModel);
    // A reply always shows its own text; only the quote switches between text and picture.
    contentLabel()->setVisible(true);
    // A null model or quote leaves the quote's labels empty and takes the text branch.
    const LMRReplyCommentModelPtr quote = commentModel ? commentModel->replyModel : nullptr;
    m_replyNickNameLabel->setText(quote ? quote->nickName : QString());
    m_replyContentLabel->setText(quote ? quote->content : QString());
    const QString image = quote ? quote->image : QString();
    const bool isText = Function::empty(image);
    m_replyContentLabel->setVisible(isText);
    m_replyContentImage->setVisible(!isText);
    if (isText) {
        m_replyContentImage->cancelImageLoad();
        m_replyContentImage->setImage({});
        m_imageTap->setEnabled(false);
    } else {
        loadPicture(m_replyContentImage, m_imageTap, image);
    }
    layoutSubviews();
}

void LMRReplyCommentCollectionViewCell::layoutBody(int top) {
    const int boxWidth = textWidth();
    const int innerWidth = boxWidth - 2 * kQuotePadding;
    // The quote's height is the picture's height, or the measured height of the quote text when
    // that label is visible.
    int quoteHeight = kPictureHeight;
    if (!m_replyContentLabel->isHidden())
        quoteHeight = int(std::ceil(textHeight(m_replyContentLabel->text(), innerWidth)));
    // The box sits 5 points below the comment text. Its height is 28 + quote + 7, so a 40-point
    // quote text gives a box 75 high.
    m_replyBox->setGeometry(kTextLeft, top + 5, boxWidth, kQuoteTextTop + quoteHeight + 7);
    m_replyNickNameLabel->setGeometry(kQuotePadding, 8, innerWidth, 16);
    // Both the label and the picture get their geometry; visibility decides which one shows.
    m_replyContentLabel->setGeometry(kQuotePadding, kQuoteTextTop, innerWidth, quoteHeight + 2);
    m_replyContentImage->setGeometry(kQuotePadding, kQuoteTextTop, kPictureWidth, kPictureHeight);
}

} // namespace community
