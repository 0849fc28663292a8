/*
 * Builds and lays out the head of a painting's detail screen from one detail record, and handles
 * its taps. setOriginalDetailModel fills the subviews, caches the picture height, the text height
 * and each liker slot's width and space, then calls layoutSubviews, which places everything from
 * those cached numbers; resizeEvent lays out again with them. The like state comes from the shared
 * reaction store: the constructor watches the held painting's id, and each reported state is
 * written into the record before it is shown, so a later refill from the same record agrees.
 * Deleting runs a confirm alert, then a window loading view and a server request whose success
 * clears the cached lists and lowers the painter's count even when the screen has gone.
 */
#include "LMRPaintingDetailCollectionHeaderView.h"

#include "LMROriginalLikedListView.h"
#include "LMROriginalTagSearchViewController.h"
#include "OriginalLikes.h"
#include "OriginalsRequests.h"
#include "community/CommunityRoutes.h"
#include "core/Coerce.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "shell/Function.h"
#include "shell/KVLImageViewController.h"
#include "shell/LMRAnimateHelper.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/LikeTap.h"
#include "shell/Palette.h"
#include "shell/Routes.h"
#include "shell/TopicLinks.h"

#include <QDateTime>
#include <cmath>

const QString LMRPaintingDetailCollectionHeaderView::kDeleteTitle = QStringLiteral("删除画作");
const QString LMRPaintingDetailCollectionHeaderView::kDeleting = QStringLiteral("删除中");
const QString LMRPaintingDetailCollectionHeaderView::kDeleteFailed = QStringLiteral("糟了，删除失败！");

namespace {
// Avatar side; half of it is both the corner radius, which makes it round, and how far it hangs
// over the picture's bottom edge in layoutSubviews.
constexpr int kHeaderAvatar = 80;
constexpr int kHeaderMargin = 15;
constexpr int kHeaderTextTop = 60; // below the picture

// The painter's painting count one lower (never below 0), archived.
void countOnePaintingLess(const originals::SenderRecord& painter) {
    // With originalNum already 0, 0 − 1 = −1 is clamped back to 0.
    painter([](LMRUserInfoModel& user) { user.originalNum = qMax<qint64>(user.originalNum - 1, 0); });
}

// Takes the deleted painting out of the user's works and the feed, both saved
// (an absent list as an empty one).
void forgetPainting(const core::PaintingId& oid) {
    originals::forgetCachedOriginal(oid, QString::fromLatin1(LMRConstant::KeyUserOriginalList),
                                    QString::fromLatin1(LMRConstant::KeyOriginalPaintingList));
}
} // namespace

double LMRPaintingDetailCollectionHeaderView::pictureHeight(const QString& picture) {
    const QSizeF size = Function::getPictureSize(picture);
    // A zero width would divide by zero; it gives no picture area instead.
    if (size.width() <= 0) return 0;
    // Scaled to the screen's width, e.g. a 1000 × 1500 picture on a 375-wide screen: 1500 × (375 /
    // 1000) = 562.5.
    return size.height() * (platform::Screen::width() / size.width());
}

double LMRPaintingDetailCollectionHeaderView::headerHeight(const LMROriginalDetailModel& model) {
    // The width W − 62 matches desLabel's frame (31 on each side), so the measured height is the
    // one the label gets. E.g. 40 of text + 562.5 of picture + 265 = 867.5.
    const double text = Function::textHeight(model.content, 14, platform::Screen::width() - 62);
    return text + pictureHeight(model.picture) + kChrome;
}

QString LMRPaintingDetailCollectionHeaderView::formatterTimeMMdd(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("MM月dd日"));
}

LMRPaintingDetailCollectionHeaderView::LMRPaintingDetailCollectionHeaderView(QWidget* parent)
    : platform::CollectionReusableView(parent) {
    setAttribute(Qt::WA_StyledBackground, false);
    auto* background = new platform::View(this);
    // The name is how layoutSubviews finds this view again, since no field holds it.
    background->setObjectName(QStringLiteral("background"));
    background->setBackgroundColor(Qt::white);

    paintingImage = new platform::ImageView(this);
    paintingImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    paintingImage->setBackgroundColor(palette::Placeholder);

    avatarImage = new platform::ImageView(this);
    avatarImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    avatarImage->setCornerRadius(kHeaderAvatar / 2);
    avatarImage->setBorder(2, Qt::white);

    dateLabel = new platform::Label(this);
    dateLabel->setTextColor(palette::Muted);
    dateLabel->setFont(palette::systemFont(palette::TextSize::Footnote));

    likeBtn = new platform::Button(this);
    likeCountBackView = new platform::View(this);
    likeCountBackView->setBackgroundColor(palette::ListBackground);
    likeCountBackView->setCornerRadius(10);
    // A child of the grey pill, so its frame in layoutSubviews is relative to the pill.
    likeCountLabel = new platform::Label(likeCountBackView);
    likeCountLabel->setAlignment(Qt::AlignCenter);
    likeCountLabel->setTextColor(palette::Muted);
    likeCountLabel->setFont(palette::systemFont(palette::TextSize::Caption));

    desLabel = new platform::Label(this);
    desLabel->setNumberOfLines(0);
    desLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    desLabel->setTextColor(palette::TextDark);
    desLabel->setFont(palette::systemFont(palette::TextSize::Body));
    // Links come from markTopics in setOriginalDetailModel; each tap arrives as the tag's text.
    connect(desLabel, &platform::Label::linkTapped, this, &LMRPaintingDetailCollectionHeaderView::tagTapped);

    likedLabel = new platform::Label(this);
    likedLabel->setText(QStringLiteral("Liked"));
    likedLabel->setTextColor(palette::Muted);
    likedLabel->setFont(palette::systemFont(palette::TextSize::Footnote));
    // Every slot starts full width with its badge hidden; setOriginalDetailModel zeroes the slots
    // it has no liker for.
    for (int i = 0; i < kLikerSlots; ++i) {
        avatars[i] = new platform::ImageView(this);
        avatars[i]->setContentMode(platform::ImageView::ContentMode::AspectFill);
        avatars[i]->setCornerRadius(15);
        avatarVIcons[i] = new platform::ImageView(this);
        avatarVIcons[i]->setContentMode(platform::ImageView::ContentMode::AspectFit);
        avatarVIcons[i]->setImage(platform::Images::named("comment-painter-badge"));
        avatarVIcons[i]->hide();
        m_likerWidth[i] = kLikerWidth;
        m_likerSpace[i] = kLikerSpace;
    }

    deleteBtn = new platform::Button(this);
    deleteBtn->setTitle(QStringLiteral("删除"));
    deleteBtn->setTitleColor(palette::Muted);
    // Shown only by setOriginalDetailModel, and only for the signed-in painter of the record.
    deleteBtn->hide();

    commentLabel = new platform::Label(this);
    commentLabel->setText(QStringLiteral("评论"));
    commentLabel->setTextColor(palette::TextDark);
    commentLabel->setFont(palette::systemFont(palette::TextSize::Callout));

    connect(likeBtn, &QAbstractButton::clicked, this, &LMRPaintingDetailCollectionHeaderView::likeTap);
    connect(deleteBtn, &QAbstractButton::clicked, this,
            &LMRPaintingDetailCollectionHeaderView::deleteBtnClick);
    platform::onTap(avatarImage, [this] { avatarImageTap(); });
    platform::onTap(likeCountBackView, [this] { avatarLikedCountLabelTap(); });
    // Once: the list refills the header on every reload.
    platform::onTap(paintingImage, [this] { imageViewTap(); });
    setLikeImage(false);
    // The key is read from the current record, so only changes to the painting now held reach the
    // callback; the callback writes the state into the record, then shows it.
    reactions::Store::shared().watch<core::PaintingKind>(
        this, [this] { return m_model ? m_oid : core::PaintingId(); },
        [this](const reactions::State& like) {
            originals::takeLike(*m_model, like);
            showLike(like);
        });
}

platform::ViewController* LMRPaintingDetailCollectionHeaderView::owner() const {
    return Function::viewController(this);
}

void LMRPaintingDetailCollectionHeaderView::setLikeImage(bool liked) {
    likeBtn->setImage(platform::Images::named(liked ? "game-liked-red" : "game-liked-gray"));
}

void LMRPaintingDetailCollectionHeaderView::setOriginalDetailModel(const LMROriginalDetailModelPtr& model) {
    // A null record is still stored, so the m_model-guarded taps do nothing, while the subviews
    // keep what the previous record put there.
    m_model = model;
    if (!model) return;
    const LMRUserInfoModelPtr user = Session::currentUser();
    // Signed out, a record without `uid` would match the empty user's 0.
    deleteBtn->setVisible(Session::anyoneSignedIn() && user && user->uid == model->uid);
    m_oid = model->oid;

    // Truncated, e.g. 562.5 becomes 562; the same value positions everything in layoutSubviews.
    m_pictureHeight = int(pictureHeight(model->picture));
    paintingImage->setImageWithURL(QUrl(model->picture));
    avatarImage->setImageWithURL(QUrl(model->avatar), platform::Images::named(originals::kAvatarDefault));

    // The store's like where it holds one: the record follows it.
    const reactions::State like = reactions::Store::shared().stateOr(model->oid, originals::likeOf(*model));
    originals::takeLike(*model, like);
    showLike(like);

    desLabel->setText(model->content);
    shell::topics::markTopics(desLabel);
    // Rounded up, so a text height of 39.2 reserves 40.
    m_textHeight = int(std::ceil(Function::textHeight(model->content, 14, platform::Screen::width() - 62)));
    dateLabel->setText(formatterTimeMMdd(model->createTime));

    // No likers: every slot is zeroed, and layoutSubviews then hides all avatars and badges.
    if (Function::empty(QVariant(model->likedUsers))) {
        m_likerWidth.fill(0);
        m_likerSpace.fill(0);
    } else {
        for (int i = 0; i < kLikerSlots; ++i)
            avatarVIcons[i]->hide();
        // At most five avatars: with 3 likers, slots 0–2 get width 30 and space 7, slots 3 and 4
        // get 0.
        const int shown = int(qMin<qsizetype>(model->likedUsers.size(), kLikerSlots));
        for (int i = 0; i < shown; ++i) {
            const QVariantMap liker = model->likedUsers.at(i).toMap();
            avatars[i]->setImageWithURL(QUrl(coerce::toString(liker.value(QStringLiteral("avatar")))),
                                        platform::Images::named(originals::kAvatarDefault));
            // The badge shows only for a liker whose role is exactly "painter".
            avatarVIcons[i]->setVisible(coerce::toString(liker.value(QStringLiteral("role"))) ==
                                        QLatin1String("painter"));
        }
        for (int i = 0; i < kLikerSlots; ++i) {
            m_likerWidth[i] = i < shown ? kLikerWidth : 0;
            m_likerSpace[i] = i < shown ? kLikerSpace : 0;
        }
    }
    // Called here because the heights and slot widths just changed and no resize may follow.
    layoutSubviews();
    // The host's comment bar is revealed only once a record is held.
    if (m_host)
        if (QWidget* bar = m_host->commentView()) bar->show();
}

void LMRPaintingDetailCollectionHeaderView::showLike(const reactions::State& like) {
    // Kept for patintingLiked().
    m_liked = like.liked;
    setLikeImage(m_liked);
    likeCountLabel->setText(originals::countText(like.count));
}

void LMRPaintingDetailCollectionHeaderView::likeTap() {
    if (!shell::signedInOrAsk(this) || !m_model) return;
    // The store tells this header (and its record), the feed's cards and the
    // feed's cached list.
    if (!originals::tapPaintingLike(this, m_model->oid, originals::likeOf(*m_model))) return;
    // The spring runs only when the tap was taken.
    LMRAnimateHelper::springWithView(likeBtn, 0.5);
    // A WorkChangeListener found below the owning screen, if any, is told the likes changed.
    if (auto* centre = shell::routes::below<shell::routes::WorkChangeListener>(owner()))
        centre->workLikesChanged();
}

void LMRPaintingDetailCollectionHeaderView::deleteBtnClick() {
    if (!m_model) return;
    // The alert may outlive the header; the guarded pointer turns a late answer into nothing.
    QPointer<LMRPaintingDetailCollectionHeaderView> self(this);
    platform::AlertController::alert(kDeleteTitle, {}, QStringLiteral("取消"), {QStringLiteral("确定")},
                                     [self](int index) {
                                         // Index 1, the "确定" button, deletes; any other index
                                         // leaves the painting.
                                         if (index == 1 && self) self->deleteUserOriginail();
                                     })
        ->show(this);
}

void LMRPaintingDetailCollectionHeaderView::deleteUserOriginail() {
    if (!m_model) return;
    // Guarded pointers let the callbacks check whether the screen and the loading view still
    // exist.
    QPointer<platform::ViewController> screen = owner();
    QPointer<LMRWindowLoadingView> loading = LMRWindowLoadingView::instanceWindowLoadingView();
    // The loading view covers the navigation controller's view when there is one, else this
    // header's window.
    QWidget* over =
        screen && screen->navigationController() ? screen->navigationController()->view() : window();
    loading->setParent(over);
    loading->show(kDeleting);
    // Copied, since the callbacks may run after the header and its record are gone.
    const core::PaintingId oid = m_model->oid;
    // No context: once the server has deleted the painting the caches and
    // the count follow, also when the screen has gone meanwhile.
    originals::deletePainting(
        oid,
        [screen, loading, oid](const originals::SenderRecord& painter) {
            if (loading) loading->hideAnimated();
            forgetPainting(oid);
            countOnePaintingLess(painter);
            // The screen is popped only if it still exists; the caches and the count have already
            // been updated.
            if (!screen) return;
            Function::popSoon(screen);
        },
        [loading](const requests::Error& error) {
            // On failure the caches and the count stay as they were.
            if (loading) loading->hideFailure(error.text(kDeleteFailed));
        });
}

void LMRPaintingDetailCollectionHeaderView::avatarImageTap() {
    // Opens the painter's page by the record's uid.
    if (m_model) community::routes::pushOtherUserCenter(this, m_model->uid);
}

void LMRPaintingDetailCollectionHeaderView::avatarLikedCountLabelTap() {
    // The comment keyboard closes on every tap, even when no list opens.
    if (m_host)
        if (platform::TextView* text = m_host->commentTextView()) text->resignFirstResponder();
    // With no likes there is no list to open.
    if (!m_model || m_model->likedNum == 0) return;
    LMROriginalLikedListView::open(this, m_oid);
}

void LMRPaintingDetailCollectionHeaderView::imageViewTap() {
    // Nothing to show until the picture has loaded.
    if (paintingImage->image().isNull()) return;
    auto* viewer = new KVLImageViewController(paintingImage->image());
    viewer->presentFromImageView(owner(), paintingImage);
}

void LMRPaintingDetailCollectionHeaderView::tagTapped(const QString& tag) {
    // Without an owning screen nothing can be pushed.
    platform::ViewController* screen = owner();
    if (!screen) return;
    // When the host gives a way back and it reports handling the tag, no new search is pushed.
    if (m_host)
        if (const TagSearchReturn back = m_host->tagSearchReturn(); back && back(tag)) return;
    auto* search = new LMROriginalTagSearchViewController;
    search->setKeyword(tag);
    shell::routes::push(screen, search);
}

void LMRPaintingDetailCollectionHeaderView::resizeEvent(QResizeEvent* event) {
    platform::CollectionReusableView::resizeEvent(event);
    // Layout uses the heights cached by setOriginalDetailModel, not fresh measurements.
    layoutSubviews();
}

// E.g. ph = 562 and a text height of 40: the avatar's top is 522, the date sits at 574, the text
// at 622, likersTop = 562 + 60 + 40 + 30 = 692 and the "Liked" label at 668.
void LMRPaintingDetailCollectionHeaderView::layoutSubviews() {
    const int w = width();
    const int ph = m_pictureHeight;
    if (auto* background =
            findChild<platform::View*>(QStringLiteral("background"), Qt::FindDirectChildrenOnly))
        background->setGeometry(0, 0, w, height() - 10);
    paintingImage->setGeometry(0, 0, w, ph);
    avatarImage->setGeometry(kHeaderMargin, ph - kHeaderAvatar / 2, kHeaderAvatar, kHeaderAvatar);
    // It overlaps the picture, so it is raised above it.
    avatarImage->raise();
    dateLabel->setGeometry(kHeaderMargin + kHeaderAvatar + 10, ph + 12, 120, 20);
    likeCountBackView->setGeometry(w - kHeaderMargin - 56, ph + 12, 56, 20);
    likeCountLabel->setGeometry(0, 0, 56, 20);
    likeBtn->setGeometry(w - kHeaderMargin - 56 - 36, ph + 7, 30, 30);
    desLabel->setGeometry(31, ph + kHeaderTextTop, w - 62, m_textHeight + 2);
    const int likersTop = ph + kHeaderTextTop + m_textHeight + 30;
    likedLabel->setGeometry(kHeaderMargin, likersTop - 24, 100, 18);
    // Starts one space left of the margin so slot 0 lands at 15; then 15 + 30 + 7 = 52 for slot 1,
    // and so on. Zero slots add nothing, so they take no room.
    int x = kHeaderMargin - kLikerSpace;
    for (int i = 0; i < kLikerSlots; ++i) {
        x += m_likerSpace[i];
        avatars[i]->setGeometry(x, likersTop, m_likerWidth[i], kLikerWidth);
        avatars[i]->setVisible(m_likerWidth[i] > 0);
        // Placed on the avatar's lower-right corner.
        avatarVIcons[i]->setGeometry(x + kLikerWidth - 11, likersTop + kLikerWidth - 11, 12, 12);
        avatarVIcons[i]->raise();
        // A zero-width slot hides its badge even if an earlier record showed it.
        if (m_likerWidth[i] == 0) avatarVIcons[i]->hide();
        x += m_likerWidth[i];
    }
    // Right-aligned on the likers' row.
    deleteBtn->setGeometry(w - kHeaderMargin - 50, likersTop, 50, 30);
    // Pinned to the bottom, so the header's height decides where it sits.
    commentLabel->setGeometry(kHeaderMargin, height() - 40, 100, 30);
}
