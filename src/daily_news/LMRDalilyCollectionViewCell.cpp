/*
 * Builds a daily-list cell by hand from fixed offsets, fills it from a wall-list model and keeps
 * its like and comment counts in step with the reaction store. The store watch is keyed by
 * whatever post the cell holds when asked, an empty id while it holds none. setModel, a store
 * change, a like tap and a quick comment all end in showState, which writes the state into the
 * list's model first and then into the count labels and the like icon. Topic links, avatar taps
 * and the quick-comment sheet lead to other screens or to a comment thread made on first use.
 */
#include "LMRDalilyCollectionViewCell.h"

#include "DailyCache.h"
#include "DailyRequests.h"
#include "community/CommentThread.h"
#include "community/CommunityRoutes.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "platform/base/Images.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "shell/Function.h"
#include "shell/FunctionLogin.h"
#include "shell/LMRAnimateHelper.h"
#include "shell/LMRTipView.h"
#include "shell/LikeTap.h"
#include "shell/Palette.h"
#include "shell/Routes.h"
#include "shell/TopicLinks.h"

#include <cmath>

const QString LMRDalilyCollectionViewCell::Identifier = QStringLiteral("LMRDalilyCollectionViewCell");
// The sheet's answer index picks the text from this list, so reordering it changes what each
// button sends; index 3 is cancel and sends nothing.
const QStringList LMRDalilyCollectionViewCell::kQuickComments{QStringLiteral("大大求抱大腿！🍗"),
                                                              QStringLiteral("献上一年份的膝盖_(:з」∠)_"),
                                                              QStringLiteral("大大您还缺给您擦屏幕的么？")};
const QString LMRDalilyCollectionViewCell::kCancel = QStringLiteral("取消");
const QString LMRDalilyCollectionViewCell::kCommentSent = QStringLiteral("评论已发送(•̀ᴗ•́)و");

namespace {
// Counts are shown with a leading plus, e.g. 12 becomes "+12" and 0 becomes "+0".
QString plus(qint64 n) {
    return QStringLiteral("+%1").arg(n);
}

// Shared style for the small muted count labels and the "评论" caption, created inside the given
// view.
platform::Label* countLabel(QWidget* parent) {
    auto* label = new platform::Label(parent);
    label->setTextColor(palette::Muted);
    label->setFont(palette::systemFont(palette::TextSize::Footnote));
    return label;
}

} // namespace

LMRDalilyCollectionViewCell::LMRDalilyCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    QWidget* content = contentView();
    contentView()->setBackgroundColor(Qt::white);

    m_avatarImage = new platform::ImageView(content);
    m_avatarImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    // Half the 50-point side, 25, rounds the square avatar into a circle.
    m_avatarImage->setCornerRadius(kAvatarSide / 2.0);
    m_avatarImage->setBorder(2, Qt::white);
    m_nameLabel = new platform::Label(content);
    m_nameLabel->setTextColor(palette::TextDark);
    m_nameLabel->setFont(palette::systemFont(palette::TextSize::Callout));

    m_dailyTypeView = new platform::View(content);
    m_dailyTypeView->setBackgroundColor(palette::Theme);
    m_dailyTypeView->setCornerRadius(4);
    m_dalilyLabel = new platform::Label(m_dailyTypeView);
    m_dalilyLabel->setTextColor(Qt::white);
    m_dalilyLabel->setFont(palette::systemFont(palette::TextSize::Caption));
    m_dalilyLabel->setAlignment(Qt::AlignCenter);

    m_originalPainting = new platform::ImageView(content);
    m_originalPainting->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_originalPainting->setBackgroundColor(palette::PictureLoading);

    m_descriptionLabel = new platform::Label(content);
    m_descriptionLabel->setNumberOfLines(0);
    m_descriptionLabel->setTextColor(palette::TextDark);
    m_descriptionLabel->setFont(palette::systemFont(palette::TextSize::Body));
    m_descriptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(m_descriptionLabel, &platform::Label::linkTapped, this,
            &LMRDalilyCollectionViewCell::didSelectTopic);

    m_commentView = new platform::View(content);
    m_commentIcon = countLabel(m_commentView);
    m_commentIcon->setText(QStringLiteral("评论"));
    m_commentCountLabel = countLabel(m_commentView);
    m_likedView = new platform::View(content);
    m_likedImageView = new platform::ImageView(m_likedView);
    m_likedCountLabel = countLabel(m_likedView);

    platform::onTap(m_commentView, [this] { commentViewTap(); });
    platform::onTap(m_likedView, [this] { tapLiked(); });
    platform::onTap(m_avatarImage, [this] { tapAvatarImage(); });
    // A like or a comment given to the same post anywhere shows here at once.
    reactions::Store::shared().watch<core::PostKind>(
        this, [this] { return m_model ? m_model->Id : core::PostId(); },
        [this](const reactions::State& state) { showState(state); });
    // m_liked is still false here, so a new cell shows the gray icon until a model or a store
    // state arrives.
    showLiked();
}

// Lays out at once so a changed offset moves the like and comment areas without waiting for a
// resize.
void LMRDalilyCollectionViewCell::setLikedLabelConstraintsLeading(double leading) {
    m_likedLeading = leading;
    layoutParts();
}

void LMRDalilyCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    layoutParts();
}

void LMRDalilyCollectionViewCell::layoutParts() {
    const int w = width();
    // Both heights come precomputed from the model; with no model the picture and text take no
    // height, and the text height is rounded up so its last line is not clipped.
    const int pictureHeight = m_model ? int(m_model->pictureHeight) : 0;
    const int contentHeight = m_model ? int(std::ceil(m_model->contentHeight)) : 0;
    m_avatarImage->setGeometry(10, 5, kAvatarSide, kAvatarSide);
    m_nameLabel->setGeometry(70, 5, w - 80, kAvatarSide);
    m_originalPainting->setGeometry(0, kHeadHeight, w, pictureHeight);
    // Example at width 375, picture 200, text 40.3: textTop is 60 + 200 + 6 = 266, the text gets
    // height 41, and the counts row starts at 307 with the badge at y 309.
    const int textTop = kHeadHeight + pictureHeight + kTextTop;
    m_descriptionLabel->setGeometry(10, textTop, w - 20, contentHeight);
    // Below the text: the badge, then the like area (moved by its leading
    // offset where the badge is hidden), then the comment area.
    const int countsTop = textTop + contentHeight;
    m_dailyTypeView->setGeometry(10, countsTop + 2, 46, 22);
    m_dalilyLabel->setGeometry(0, 0, 46, 22);
    // With leading 0 the like area starts at x 66 and the comment area at 146; with -56 they move
    // to 10 and 90, taking the badge's place.
    const int likedX = 66 + int(m_likedLeading);
    m_likedView->setGeometry(likedX, countsTop, 70, kCountsHeight);
    m_likedImageView->setGeometry(0, 6, 14, 14);
    m_likedCountLabel->setGeometry(20, 0, 50, kCountsHeight);
    m_commentView->setGeometry(likedX + 80, countsTop, 80, kCountsHeight);
    m_commentIcon->setGeometry(0, 0, 28, kCountsHeight);
    m_commentCountLabel->setGeometry(30, 0, 50, kCountsHeight);
}

void LMRDalilyCollectionViewCell::setModel(const LMRDailyWallListModelPtr& model) {
    m_model = model;
    // A null model is shown as an empty post, so every view is reset instead of keeping the
    // previous post's content on a reused cell.
    const LMRDailyWallListModel empty;
    const LMRDailyWallListModel& post = model ? *model : empty;
    m_originalPainting->setImageWithURL(QUrl(post.picture));
    const QImage placeholder = platform::Images::named("avatar-default");
    // Only an avatar string starting with "http" is loaded; any other value gets the default
    // picture, and the pending load is cancelled first so a load begun for the cell's previous
    // post cannot replace it later.
    if (post.avatar.startsWith(QLatin1String("http")))
        m_avatarImage->setImageWithURL(QUrl(post.avatar), placeholder);
    else {
        m_avatarImage->cancelImageLoad();
        m_avatarImage->setImage(placeholder);
    }
    m_nameLabel->setText(post.nickname);
    m_dalilyLabel->setText(Function::dailyTypeString(post.type));
    m_descriptionLabel->setText(post.content);
    shell::topics::markTopics(m_descriptionLabel);
    // With a post, the store's state wins over the list's copy, so a like given elsewhere after
    // the list was fetched still shows; with none, the empty post's own state is shown.
    const reactions::State shown = daily::likeState(post);
    showState(model ? reactions::Store::shared().stateOr(post.Id, shown) : shown);
    // Layout comes last because the picture and text heights come from the new model.
    layoutParts();
}

void LMRDalilyCollectionViewCell::showState(const reactions::State& state) {
    // The list's item is the cell's record: the list shows what the cell shows.
    if (m_model) daily::applyLike(*m_model, state);
    m_liked = state.liked;
    m_likedCountLabel->setText(plus(state.count));
    // A negative comment count leaves the label as it was instead of showing a meaningless number.
    if (state.comments >= 0) m_commentCountLabel->setText(plus(state.comments));
    showLiked();
}

void LMRDalilyCollectionViewCell::showLiked() {
    // The icon follows m_liked alone, so showState must set m_liked before calling this.
    m_likedImageView->setImage(platform::Images::named(m_liked ? "liked-red-small" : "liked-gray-small"));
}

void LMRDalilyCollectionViewCell::didSelectTopic(const QString& topic) {
    platform::ViewController* owner = Function::viewController(this);
    // Without a view controller inside a navigation stack nothing is pushed.
    if (!owner || !owner->navigationController()) return;
    // When namesScreenTitle holds for the topic and the owner's title nothing is pushed; otherwise
    // an animated DailyTag screen for the topic is.
    if (shell::topics::namesScreenTitle(topic, owner->title())) return;
    owner->navigationController()->pushViewController(shell::routes::make(shell::routes::DailyTag{topic}),
                                                      true);
}

void LMRDalilyCollectionViewCell::tapAvatarImage() {
    if (m_model) community::routes::pushOtherUserCenter(this, m_model->uid);
}

void LMRDalilyCollectionViewCell::tapLiked() {
    // A signed-out user is asked to sign in and nothing else happens; a cell with no post ignores
    // the tap.
    if (!shell::signedInOrAsk(this) || !m_model) return;
    // The spring plays before the request so the tap is answered at once; an empty result from
    // tapLike leaves the display unchanged.
    LMRAnimateHelper::springWithView(m_likedImageView, 0.5);
    // Written whatever becomes of the cell.
    if (const auto next = daily::tapLike(this, m_model->Id, daily::likeState(*m_model))) showState(*next);
}

void LMRDalilyCollectionViewCell::commentViewTap() {
    // Signed out: the login screen is shown instead of the sheet.
    if (!Session::anyoneSignedIn()) return presentLoginViewController(this);
    // The sheet's callback can run after the cell is destroyed; the QPointer then turns it into a
    // no-op.
    QPointer<LMRDalilyCollectionViewCell> self(this);
    platform::AlertController::actionSheet(QString(), kCancel, QString(), kQuickComments, [self](int index) {
        if (self) self->actionSheetClickedButtonAtIndex(index);
    })->show(this);
}

void LMRDalilyCollectionViewCell::actionSheetClickedButtonAtIndex(int buttonIndex) {
    // Cancel, any index outside the three texts, or a cell with no post sends nothing; sendComment
    // relies on this check since it dereferences m_model.
    if (buttonIndex < 0 || buttonIndex >= kQuickComments.size() || !m_model) return;
    m_comment = kQuickComments.at(buttonIndex);
    sendComment();
    // The store raises the comment count at once, keeping the post's current like state, so every
    // view of the post shows one more comment without waiting for the server.
    showState(reactions::Store::shared().addComment(m_model->Id, daily::likeState(*m_model)));
}

void LMRDalilyCollectionViewCell::sendComment() {
    platform::ViewController* owner = Function::viewController(this);
    // The tip goes over the navigation controller's view when there is one, else the owner's view,
    // else the cell's window.
    QWidget* host = owner && owner->navigationController() ? owner->navigationController()->view()
                    : owner                                ? owner->view()
                                                           : window();
    new LMRTipView(kCommentSent, LMRTipTypePlain, host);
    // One comment thread per cell, made on first send and reused; its host view and item id are
    // set on every send because a reused cell may now show another post.
    if (!m_quickComments)
        m_quickComments = new community::CommentThread(community::threads::dailyQuickComment, this);
    m_quickComments->setHostView(this);
    m_quickComments->setItemId(m_model->Id.value());
    m_quickComments->sendText(m_comment);
}
