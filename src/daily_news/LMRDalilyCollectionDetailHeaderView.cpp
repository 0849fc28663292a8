/*
 * The header of a daily post's detail list: picture, author, date, text with tappable topics, like
 * button and count, and up to kLikedSlots liker avatars. setDetailModel fills every part from a
 * post, or from an empty post when given null, then lays them out with the same heights that
 * heightFor adds up. The like state comes from the shared reactions store when it has one for the
 * post, and every change the store reports is written back into the post record. The delete,
 * report, avatar, topic and picture taps act on the current post, and a deletion updates the
 * cached lists and the author's count before the screen pops.
 */
#include "LMRDalilyCollectionDetailHeaderView.h"

#include "DailyCache.h"
#include "DailyRequests.h"
#include "LMRDailyDetailOwner.h"
#include "LMRDailyTagViewController.h"
#include "community/CommunityRoutes.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "core/SignedInRecord.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/base/KeyedArchiver.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "shell/Function.h"
#include "shell/KVLImageViewController.h"
#include "shell/LMRAnimateHelper.h"
#include "shell/LMRTipView.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/LikeTap.h"
#include "shell/Palette.h"
#include "shell/Routes.h"
#include "shell/TopicLinks.h"
#include "shell/UiKit.h"

#include <QDateTime>
#include <cmath>

const QString LMRDalilyCollectionDetailHeaderView::Identifier =
    QStringLiteral("LMRDalilyCollectionDetailHeaderView");
const QString LMRDalilyCollectionDetailHeaderView::kDeleteTitle = QStringLiteral("删除日常");
const QString LMRDalilyCollectionDetailHeaderView::kDeleting = QStringLiteral("删除中");
const QString LMRDalilyCollectionDetailHeaderView::kDeleteFailed = QStringLiteral("糟了，删除失败！");
const QString LMRDalilyCollectionDetailHeaderView::kTippedOff = QStringLiteral("已举报");

namespace {
constexpr int kHeaderAvatarSide = 60;
constexpr int kLikedSide = 30;
constexpr int kTextLeft = 31;
constexpr double kPopDelay = 0.1;

// The navigation stack's view of the screen that holds `view`, else the screen's own.
QWidget* overlayHost(const QWidget* view) {
    platform::ViewController* screen = Function::viewController(view);
    if (!screen) return nullptr;
    if (platform::NavigationController* nav = screen->navigationController()) return nav->view();
    return screen->view();
}
} // namespace

LMRDalilyCollectionDetailHeaderView::LMRDalilyCollectionDetailHeaderView(QWidget* parent)
    : platform::CollectionReusableView(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_imageView = new platform::ImageView(this);
    m_imageView->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_imageView->setBackgroundColor(palette::PictureLoading);
    m_imageTap = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { imageViewTap(); },
                                                    m_imageView);
    m_imageTap->addToView(m_imageView);
    m_imageTap->setEnabled(false);

    m_avatarImage = new platform::ImageView(this);
    m_avatarImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_avatarImage->setCornerRadius(kHeaderAvatarSide / 2.0);
    m_avatarImage->setBorder(2, Qt::white);
    platform::onTap(m_avatarImage, [this] { avatarImageTap(); });

    m_nickName = new platform::Label(this);
    m_nickName->setTextColor(palette::TextDark);
    m_nickName->setFont(palette::systemFont(palette::TextSize::Callout));
    m_dateLabel = new platform::Label(this);
    m_dateLabel->setTextColor(palette::Muted);
    m_dateLabel->setFont(palette::systemFont(palette::TextSize::Caption));

    m_desLabel = new platform::Label(this);
    m_desLabel->setNumberOfLines(0);
    m_desLabel->setTextColor(palette::TextDark);
    m_desLabel->setFont(palette::systemFont(palette::TextSize::Footnote));
    m_desLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    connect(m_desLabel, &platform::Label::linkTapped, this,
            &LMRDalilyCollectionDetailHeaderView::didSelectTopic);

    m_likeBtn = new platform::Button(this);
    connect(m_likeBtn, &QAbstractButton::clicked, this, &LMRDalilyCollectionDetailHeaderView::likedBtnTap);
    m_likeCountBackView = new platform::View(this);
    m_likeCountBackView->setBackgroundColor(palette::Failure);
    m_likeCountBackView->setCornerRadius(10);
    m_likeCountLabel = new platform::Label(m_likeCountBackView);
    m_likeCountLabel->setTextColor(Qt::white);
    m_likeCountLabel->setFont(palette::systemFont(palette::TextSize::Caption));
    m_likeCountLabel->setAlignment(Qt::AlignCenter);

    m_deleteBtn = shell::button({.parent = this,
                                 .title = QStringLiteral("删除"),
                                 .titleColour = palette::Muted,
                                 .size = palette::TextSize::Caption});
    connect(m_deleteBtn, &QAbstractButton::clicked, this, &LMRDalilyCollectionDetailHeaderView::deleteBtnTap);
    m_deleteBtn->setVisible(false);
    m_reportBtn = shell::button({.parent = this,
                                 .title = QStringLiteral("举报"),
                                 .titleColour = palette::Muted,
                                 .size = palette::TextSize::Caption});
    connect(m_reportBtn, &QAbstractButton::clicked, this, &LMRDalilyCollectionDetailHeaderView::reportBtnTap);

    // All liker slots are made once, hidden, and only shown and filled by setDetailModel.
    for (int i = 0; i < kLikedSlots; ++i) {
        auto* avatar = new platform::ImageView(this);
        avatar->setContentMode(platform::ImageView::ContentMode::AspectFill);
        avatar->setCornerRadius(kLikedSide / 2.0);
        avatar->setVisible(false);
        auto* badge = new platform::ImageView(this);
        badge->setImage(platform::Images::named(QStringLiteral("comment-painter-badge")));
        badge->setVisible(false);
        m_likedAvatars.append(avatar);
        m_likedBadges.append(badge);
    }
    // A like given to the post anywhere shows here at once.
    reactions::Store::shared().watch<core::PostKind>(
        this, [this] { return m_detailModel ? m_detailModel->oid : core::PostId(); },
        [this](const reactions::State& state) { showState(state); });
    // Starts with the grey like image, since m_dailyLiked has not been set yet.
    showLiked();
}

double LMRDalilyCollectionDetailHeaderView::heightFor(const LMRDailyDetailModel& post) {
    const double w = platform::Screen::width();
    // The text is measured at width − 62, the width layoutParts gives the text label, so the
    // header's computed height and its laid-out text agree.
    return Function::textHeight(post.content, kTextFontSize, w - 62) + post.pictureHeightAt(w) + kFixedHeight;
}

QString LMRDalilyCollectionDetailHeaderView::formatterTimeMMdd(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("MM月dd日"));
}

void LMRDalilyCollectionDetailHeaderView::resizeEvent(QResizeEvent* event) {
    platform::CollectionReusableView::resizeEvent(event);
    layoutParts();
}

void LMRDalilyCollectionDetailHeaderView::layoutParts() {
    const int w = width();
    // Heights are rounded up so a fractional picture or text height never clips the last pixel
    // row.
    const int picture = int(std::ceil(m_pictureHeight));
    m_imageView->setGeometry(0, 0, w, picture);
    // Example: a 300-point picture puts the avatar at 310, the text at 310 + 60 + 12 = 382. With a
    // 40-point text, the like row sits at 438 and the liker avatars at 482.
    const int head = picture + 10;
    m_avatarImage->setGeometry(10, head, kHeaderAvatarSide, kHeaderAvatarSide);
    m_nickName->setGeometry(80, head + 6, w - 200, 22);
    m_dateLabel->setGeometry(80, head + 32, w - 200, 18);
    m_deleteBtn->setGeometry(w - 110, head + 14, 46, 26);
    m_reportBtn->setGeometry(w - 56, head + 14, 46, 26);
    const int textTop = head + kHeaderAvatarSide + 12;
    const int text = int(std::ceil(m_textHeight));
    m_desLabel->setGeometry(kTextLeft, textTop, w - 62, text);
    const int likeTop = textTop + text + 16;
    m_likeBtn->setGeometry(kTextLeft - 4, likeTop, 30, 30);
    m_likeCountBackView->setGeometry(kTextLeft + 32, likeTop + 5, 48, 20);
    m_likeCountLabel->setGeometry(0, 0, 48, 20);
    const int likedTop = likeTop + 44;
    for (int i = 0; i < kLikedSlots; ++i) {
        // Slots are 40 points apart from x 31: 31, 71, 111 and so on. Each badge overlaps its
        // avatar's lower-right corner.
        const int x = kTextLeft + i * (kLikedSide + 10);
        m_likedAvatars[i]->setGeometry(x, likedTop, kLikedSide, kLikedSide);
        m_likedBadges[i]->setGeometry(x + kLikedSide - 11, likedTop + kLikedSide - 11, 12, 12);
        m_likedBadges[i]->raise();
    }
}

void LMRDalilyCollectionDetailHeaderView::showLiked() {
    // The like image follows m_dailyLiked only, so showState must set it first.
    m_likeImageName = m_dailyLiked ? QStringLiteral("game-liked-red") : QStringLiteral("game-liked-gray");
    m_likeBtn->setImage(platform::Images::named(m_likeImageName));
}

reactions::State LMRDalilyCollectionDetailHeaderView::likeState(const LMRDailyDetailModel& post) {
    return {post.liked != 0, post.likedNum, -1}; // the header counts no comments
}

void LMRDalilyCollectionDetailHeaderView::showState(const reactions::State& state) {
    // The record follows, so that showing it again shows the same.
    if (m_detailModel) {
        m_detailModel->liked = state.liked ? 1 : 0;
        m_detailModel->likedNum = state.count;
    }
    m_dailyLiked = state.liked;
    m_likeCountLabel->setText(QStringLiteral("+%1").arg(state.count));
    showLiked();
}

void LMRDalilyCollectionDetailHeaderView::setDetailModel(const LMRDailyDetailModelPtr& detailModel) {
    m_detailModel = detailModel;
    const LMRDailyDetailModel empty;
    // A null post fills the parts from a default post, so every label and image is reset rather
    // than left from an earlier post.
    const LMRDailyDetailModel& post = detailModel ? *detailModel : empty;

    const LMRUserInfoModelPtr user = Session::currentUser();
    // Delete shows only for a real post whose uid matches the signed-in user's.
    m_deleteBtn->setVisible(detailModel && user && Session::anyoneSignedIn() && user->uid == post.uid);

    const double w = platform::Screen::width();
    m_pictureHeight = post.pictureHeightAt(w);
    m_textHeight = Function::textHeight(post.content, kTextFontSize, w - 62);
    // The tap is switched off again for each post, so a picture left from the previous post cannot
    // open the viewer.
    m_imageTap->setEnabled(false);
    QPointer<platform::TapGestureRecognizer> tap(m_imageTap);
    // The picture's URL is captured so that a late load for an earlier post, found by comparing
    // URLs, does not enable the tap for the current one.
    const QString shown = post.picture;
    QPointer<LMRDalilyCollectionDetailHeaderView> self(this);
    m_imageView->setImageWithURL(
        QUrl(post.picture), QImage(), {},
        [self, tap, shown](const QImage& image, const platform::ImageLoadError&, const QUrl&) {
            // Only for the post still shown.
            if (self && tap && self->m_detailModel && self->m_detailModel->picture == shown)
                tap->setEnabled(!image.isNull());
        });
    const QImage placeholder = platform::Images::named(QStringLiteral("avatar-default"));
    // Only an avatar starting with "http" is loaded. Any other gets the default image, after
    // cancelling a pending load that could overwrite it.
    if (post.avatar.startsWith(QLatin1String("http")))
        m_avatarImage->setImageWithURL(QUrl(post.avatar), placeholder);
    else {
        m_avatarImage->cancelImageLoad();
        m_avatarImage->setImage(placeholder);
    }

    const reactions::State fromRecord = likeState(post);
    // For a real post, the store's state wins over the record's, so a like given elsewhere shows
    // here; showState then writes it into the record.
    showState(detailModel ? reactions::Store::shared().stateOr(post.oid, fromRecord) : fromRecord);

    m_desLabel->setText(post.content);
    // The text is set first, then its topics are marked, and their links reach didSelectTopic.
    shell::topics::markTopics(m_desLabel);
    m_nickName->setText(post.nickname);
    m_dateLabel->setText(detailModel ? formatterTimeMMdd(post.createTime) : QString());

    // Every slot is hidden first, so a post with fewer likers leaves none of the earlier post's
    // avatars showing.
    for (int i = 0; i < kLikedSlots; ++i) {
        m_likedAvatars[i]->setVisible(false);
        m_likedBadges[i]->setVisible(false);
    }
    const QList<QVariantMap> likers = post.likedUserList();
    // Five slots: those who liked it first are shown.
    for (int i = 0; i < likers.size() && i < kLikedSlots; ++i) {
        const QVariantMap& liker = likers.at(i);
        m_likedAvatars[i]->setVisible(true);
        m_likedAvatars[i]->setImageWithURL(QUrl(coerce::toString(liker.value(QStringLiteral("avatar")))),
                                           placeholder);
        // The badge shows only for a liker whose role is "painter".
        m_likedBadges[i]->setVisible(coerce::toString(liker.value(QStringLiteral("role"))) ==
                                     QLatin1String("painter"));
    }
    layoutParts();

    // The owner's comment bar shows only once a real post is set.
    if (detailModel)
        if (m_owner) m_owner->showCommentBar();
}

void LMRDalilyCollectionDetailHeaderView::didSelectTopic(const QString& topic) {
    platform::ViewController* owner = Function::viewController(this);
    platform::NavigationController* nav = owner ? owner->navigationController() : nullptr;
    // Both routes need a navigation stack, so without one a tap does nothing.
    if (!nav) return;
    if (m_owner)
        if (const LMRDailyTopicReturn back = m_owner->topicReturn(); back && back(topic)) return;
    auto* tag = new LMRDailyTagViewController;
    tag->setKeyword(topic);
    nav->pushViewController(tag, true);
}

void LMRDalilyCollectionDetailHeaderView::likedBtnTap() {
    if (!shell::signedInOrAsk(this) || !m_detailModel) return;
    // daily::tapLike works from the record's own state and gives no value when nothing should
    // change; in that case neither the view nor the record is touched.
    const auto next = daily::tapLike(this, m_detailModel->oid, likeState(*m_detailModel));
    if (!next) return;
    showState(*next);
    LMRAnimateHelper::springWithView(m_likeBtn, 0.5);
}

void LMRDalilyCollectionDetailHeaderView::deleteBtnTap() {
    QPointer<LMRDalilyCollectionDetailHeaderView> self(this);
    platform::AlertController::alert(kDeleteTitle, QString(), QStringLiteral("取消"),
                                     {QStringLiteral("确定")},
                                     [self](int index) {
                                         // Only an answer of index 1 deletes. Any other index, or
                                         // an answer that comes after the header is gone, does
                                         // nothing.
                                         if (self && index == 1) self->deleteDaily();
                                     })
        ->show(this);
}

void LMRDalilyCollectionDetailHeaderView::deleteDaily() {
    if (!m_detailModel) return;
    const core::PostId oid = m_detailModel->oid;
    QPointer<platform::ViewController> screen(Function::viewController(this));
    QPointer<LMRWindowLoadingView> loading = LMRWindowLoadingView::instanceWindowLoadingView();
    // Without a host screen the loading view keeps its parent as it is.
    if (QWidget* host = overlayHost(this)) loading->setParent(host);
    loading->show(kDeleting);

    daily::deletePost(
        oid,
        [loading, screen, oid, author = SignedInRecord::current()] {
            if (loading) loading->hideAnimated();
            // The post is gone on the server: the lists and the count follow
            // whether or not the screen is still there.
            daily::removePost(oid, daily::allListKeys());
            author.change(
                [](LMRUserInfoModel& user) { user.dailyCount = qMax<qint64>(user.dailyCount - 1, 0); });
            Function::runBlockAfterDelay(
                kPopDelay,
                [screen] {
                    if (!screen) return;
                    platform::NavigationController* nav = screen->navigationController();
                    if (nav && nav->topViewController() == screen) nav->popViewController(true);
                },
                screen);
        },
        [loading](const requests::Error& error) {
            if (loading) loading->hideFailure(error.text(kDeleteFailed));
        });
}

void LMRDalilyCollectionDetailHeaderView::reportBtnTap() {
    if (!m_detailModel) return;
    // The tip shows as soon as the request is sent, without waiting for the server's answer.
    if (QWidget* host = overlayHost(this)) new LMRTipView(kTippedOff, LMRTipTypePlain, host);
    daily::tipOffPost(m_detailModel->oid);
}

void LMRDalilyCollectionDetailHeaderView::avatarImageTap() {
    if (m_detailModel) community::routes::pushOtherUserCenter(this, m_detailModel->uid);
}

void LMRDalilyCollectionDetailHeaderView::imageViewTap() {
    // The viewer opens only for a picture that has loaded.
    if (m_imageView->image().isNull()) return;
    auto* viewer = new KVLImageViewController(m_imageView->image());
    viewer->presentFromImageView(Function::viewController(this), m_imageView);
}
