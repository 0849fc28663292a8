/*
 * A user's profile page: a cover header with avatar, name and counts, then one row per post, paged
 * from the server. The list fetches the user first. Only after that answer does it ask for posts.
 * Until then, requestStatus and the footer follow the user fetch. The header lets the signed-in
 * owner pick a new cover, which is uploaded with a loading view shown after a short delay.
 * Scrolling fades in the navigation bar, tapping a row pushes that post's detail screen, and the
 * screen controller refetches the user on every appearance.
 */
#include "LMRDalilyUserInfoViewController.h"

#include "DailyPosting.h"
#include "DailyRequests.h"
#include "LMRDalilyDetailViewController.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/services/Services.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "shell/Function.h"
#include "shell/LMRCommonLoadingView.h"
#include "shell/Palette.h"
#include "shell/UiKit.h"
#include "shell/ViewCategories.h"

#include <cmath>

namespace {
// Seconds uploadThumb waits before showing its loading view.
constexpr double kLoadingDelay = 0.1;
// The corner radius is half this side, so the avatar is drawn round. layoutParts centres it on the
// cover's bottom edge.
constexpr int kUserAvatarSide = 80;

} // namespace

LMRDailyUserinfoCollectionFlowLayout::LMRDailyUserinfoCollectionFlowLayout() {
    const double w = platform::Screen::width();
    setItemSize(QSizeF(w, 89));
    // Header height is 4/5 of the width plus 60. For example, a width of 375 gives 300 + 60 = 360.
    // referenceSizeForHeaderInSection uses the same formula once a user is loaded.
    setHeaderReferenceSize(QSizeF(w, w * 4 / 5 + 60));
    setFooterReferenceSize(QSizeF(w, 50));
    setMinimumLineSpacing(0);
    setMinimumInteritemSpacing(0);
}

// --------------------------------------------------------------------- cell

const QString LMRDailyUserInfoCollectionViewCell::Identifier =
    QStringLiteral("LMRDailyUserInfoCollectionViewCell");

LMRDailyUserInfoCollectionViewCell::LMRDailyUserInfoCollectionViewCell(QWidget* parent)
    : platform::CollectionViewCell(parent) {
    contentView()->setBackgroundColor(Qt::white);
    m_postImage = new platform::ImageView(contentView());
    m_postImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_postImage->setBackgroundColor(palette::PictureLoading);
    m_dailyTypeLabel =
        shell::label({.parent = contentView(), .colour = palette::Theme, .size = palette::TextSize::Caption});
    m_desLabel =
        shell::label({.parent = contentView(), .colour = palette::TextDark, .size = palette::TextSize::Body});
    m_desLabel->setNumberOfLines(2);
    m_desLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void LMRDailyUserInfoCollectionViewCell::resizeEvent(QResizeEvent* event) {
    platform::CollectionViewCell::resizeEvent(event);
    const int w = width();
    // Fixed layout: a 73-point square picture on the left, and text from x 95 with 10 left free at
    // the right. A width of 375 gives labels 270 wide.
    m_postImage->setGeometry(10, 8, 73, 73);
    m_dailyTypeLabel->setGeometry(95, 10, w - 105, 18);
    m_desLabel->setGeometry(95, 32, w - 105, 44);
}

void LMRDailyUserInfoCollectionViewCell::setPost(const LMRDailyWallListModelPtr& post) {
    // A null post clears all three parts, so a reused cell keeps nothing of the post it showed
    // before.
    m_postImage->setImageWithURL(QUrl(post ? post->picture : QString()));
    m_dailyTypeLabel->setText(post ? Function::dailyTypeString(post->type) : QString());
    m_desLabel->setText(post ? post->content : QString());
}

// ------------------------------------------------------------------- header

const QString LMRDailyUserInfoCollectionHeaderView::Identifier =
    QStringLiteral("LMRDailyUserInfoCollectionHeaderView");
const QString LMRDailyUserInfoCollectionHeaderView::kChangeCover = QStringLiteral("更换封面(๑•ᴗ•๑)");
const QString LMRDailyUserInfoCollectionHeaderView::kChanging = QStringLiteral("更换中");
const QString LMRDailyUserInfoCollectionHeaderView::kChanged = QStringLiteral("更换成功\n(๑•ᴗ•๑)");
const QString LMRDailyUserInfoCollectionHeaderView::kChangeFailed = QStringLiteral("更换失败\n(｡•ˇ‸ˇ•｡)");

LMRDailyUserInfoCollectionHeaderView::LMRDailyUserInfoCollectionHeaderView(QWidget* parent)
    : platform::CollectionReusableView(parent) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    m_backGoundImage = new platform::ImageView(this);
    m_backGoundImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_backGoundImage->setBackgroundColor(palette::CoverDark);
    // The cover always takes taps. backGoundImageTap ignores them unless the shown user is the
    // signed-in one.
    auto* tap = new platform::TapGestureRecognizer(
        [this](platform::GestureRecognizer*) { backGoundImageTap(); }, m_backGoundImage);
    tap->addToView(m_backGoundImage);

    m_avatarImage = new platform::ImageView(this);
    m_avatarImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_avatarImage->setCornerRadius(kUserAvatarSide / 2.0);
    m_avatarImage->setBorder(2, Qt::white);
    m_nameLabel =
        shell::label({.parent = this, .colour = palette::TextDark, .size = palette::TextSize::Subhead});
    m_qianmingLabel =
        shell::label({.parent = this, .colour = palette::Muted, .size = palette::TextSize::Caption});
    m_genderIcon = new platform::ImageView(this);
    m_guessCountLabel =
        shell::label({.parent = this, .colour = palette::TextDark, .size = palette::TextSize::Footnote});
    m_dailyCountLabel =
        shell::label({.parent = this, .colour = palette::TextDark, .size = palette::TextSize::Footnote});
    m_likedCountLabel =
        shell::label({.parent = this, .colour = palette::TextDark, .size = palette::TextSize::Footnote});
    for (platform::Label* count :
         {m_guessCountLabel.data(), m_dailyCountLabel.data(), m_likedCountLabel.data()})
        count->setAlignment(Qt::AlignCenter);
    // Captions are made in the same order as the three count labels, so index i in layoutParts
    // pairs each count with its caption.
    for (const char* caption : {"猜图", "日常", "获赞"}) {
        m_countCaptions << shell::label(
            {.parent = this, .colour = palette::Muted, .size = palette::TextSize::Caption});
        m_countCaptions.last()->setAlignment(Qt::AlignCenter);
        m_countCaptions.last()->setText(QString::fromUtf8(caption));
    }
}

void LMRDailyUserInfoCollectionHeaderView::resizeEvent(QResizeEvent* event) {
    platform::CollectionReusableView::resizeEvent(event);
    layoutParts();
}

void LMRDailyUserInfoCollectionHeaderView::layoutParts() {
    const int w = width();
    // The cover is 4/5 of the width, rounded. For example, 375 gives 300, and the 80-point avatar
    // then starts at 260, straddling the cover's edge.
    const int cover = int(std::round(w * 4.0 / 5));
    m_backGoundImage->setGeometry(0, 0, w, cover);
    m_avatarImage->setGeometry(15, cover - kUserAvatarSide / 2, kUserAvatarSide, kUserAvatarSide);
    // The counts, each over its caption, in a block at the right; the name,
    // its gender icon and the signature end where the block begins.
    const int column = 40;
    // The counts block starts three 40-point columns plus 10 from the right. Width 375 gives 245,
    // with columns at 245, 285 and 325.
    const int block = w - 3 * column - 10;
    // Width 375 gives a name 245 − 128 = 117 wide. qMax keeps it at zero instead of negative on
    // very narrow headers.
    const int nameWidth = qMax(0, block - 105 - 5 - 18);
    m_nameLabel->setGeometry(105, cover + 4, nameWidth, 22);
    // The gender icon sits 4 points after the name's fitted width, capped at the name label's
    // width so it never passes the counts.
    m_genderIcon->setGeometry(105 + qMin(m_nameLabel->sizeThatFits(QSize(w, 22)).width(), nameWidth) + 4,
                              cover + 8, 14, 14);
    m_qianmingLabel->setGeometry(105, cover + 30, qMax(0, block - 105 - 5), 18);
    const QList<platform::Label*> counts{m_guessCountLabel, m_dailyCountLabel, m_likedCountLabel};
    for (int i = 0; i < 3; ++i) {
        counts[i]->setGeometry(block + i * column, cover + 6, column, 18);
        m_countCaptions[i]->setGeometry(block + i * column, cover + 26, column, 16);
    }
}

void LMRDailyUserInfoCollectionHeaderView::setUserinfoModel(const LMRDailyUserinfoModelPtr& user) {
    m_userinfoModel = user;
    const LMRDailyUserinfoModel empty;
    // A null user fills from a default model, so every label is cleared rather than left stale.
    const LMRDailyUserinfoModel& u = user ? *user : empty;
    const LMRUserInfoModelPtr me = Session::currentUser();
    // Only the owner's cover takes taps. Ids are compared as integers, and no signed-in user means
    // no taps.
    m_coverTakesTouches = user && me && u.Id.toInt() == me->uid.toInt();
    // A cover picked here stays: the record's may be the one replaced.
    if (m_backgoundImageData.isEmpty()) m_backGoundImage->setImageWithURL(QUrl(u.coverImage));
    m_avatarImage->setImageWithURL(QUrl(u.avatar), platform::Images::named(QStringLiteral("avatar-default")));
    m_nameLabel->setText(u.nickname);
    m_qianmingLabel->setText(u.signature);
    m_guessCountLabel->setText(QString::number(u.guessPass));
    m_dailyCountLabel->setText(QString::number(u.dailyCount));
    m_likedCountLabel->setText(QString::number(u.dailyLikes));
    // A gender of 1 picks the male icon. Every other value, including unset, picks the female one.
    m_genderIconName =
        u.gender == 1 ? QStringLiteral("gender-male-icon") : QStringLiteral("gender-female-icon");
    m_genderIcon->setImage(platform::Images::named(m_genderIconName));
    // Laid out again because the icon's position depends on the new name's fitted width.
    layoutParts();
}

void LMRDailyUserInfoCollectionHeaderView::backGoundImageTap() {
    if (!m_coverTakesTouches) return;
    QPointer<LMRDailyUserInfoCollectionHeaderView> self(this);
    platform::AlertController::actionSheet(QString(), QStringLiteral("取消"), QString(), {kChangeCover},
                                           [self](int index) {
                                               // The sheet has one action, so index 0 is the only
                                               // one that picks a cover.
                                               if (self && index == 0) self->pickCover();
                                           })
        ->show(this);
}

void LMRDailyUserInfoCollectionHeaderView::pickCover() {
    using platform::ImagePickerController;
    auto* picker = ImagePickerController::fromPhotoLibrary(
        this, [this](ImagePickerController* p, const platform::PickedMedia& media) {
            // A non-image pick, or one whose JPEG encoding comes out empty, returns early and
            // leaves the picker open.
            if (media.mediaType != platform::MediaType::Image) return;
            const QImage edited = media.editedImage.isNull() ? media.originalImage : media.editedImage;
            // The library hands pictures over upright.
            const QByteArray jpeg = platform::Images::jpeg(edited, 70);
            if (jpeg.isEmpty()) return;
            // Stored before uploading. uploadThumb reads it, and setUserinfoModel keeps the picked
            // cover while it is set.
            m_backgoundImageData = jpeg;
            uploadThumb();
            p->dismiss();
        });
    picker->setAllowsEditing(true);
    platform::ViewController* screen = Function::viewController(this);
    picker->present(screen ? screen->view() : this);
}

void LMRDailyUserInfoCollectionHeaderView::uploadThumb() {
    // A copy, so the bytes sent and shown on success are those of this pick.
    const QByteArray jpeg = m_backgoundImageData;
    platform::ViewController* screen = Function::viewController(this);
    // The loading view goes on the navigation controller's view, else the screen's, else the
    // window. Through QPointer, a host gone before the delay skips the show.
    QPointer<QWidget> host = screen && screen->navigationController() ? screen->navigationController()->view()
                             : screen                                 ? screen->view()
                                                                      : window();
    // The loading view shows 0.1 s after the start; an earlier answer shows it with its result.
    struct Upload {
        QPointer<LMRCommonLoadingView> loading;
        bool shown = false;
    };
    // State shared by the delayed show and the answer: whichever runs first shows the view, and
    // the shown flag makes the other a no-op.
    auto upload = std::make_shared<Upload>();
    auto show = [upload, host] {
        if (upload->shown || !host) return;
        upload->shown = true;
        upload->loading = LMRCommonLoadingView::instanceCommonLoadingView();
        upload->loading->setParent(host);
        upload->loading->show(kChanging);
    };
    // An answer within 0.1 s shows the loading view at once and then hides it with the result
    // text. The delayed show then finds it already shown.
    auto finish = [upload, show](const QString& text) {
        show();
        if (upload->loading) upload->loading->hide(text);
    };
    Function::runBlockAfterDelay(kLoadingDelay, show, host);

    QPointer<LMRDailyUserInfoCollectionHeaderView> self(this);
    daily::uploadCover(
        jpeg,
        [self, jpeg, finish](const QString& cover) {
            if (self) {
                // Any URL load still running is cancelled, so it cannot replace the uploaded
                // picture just set.
                self->m_backGoundImage->cancelImageLoad();
                self->m_backGoundImage->setImage(QImage::fromData(jpeg, "JPEG"));
                // The held record takes the server's cover address.
                if (self->m_userinfoModel) self->m_userinfoModel->coverImage = cover;
            }
            finish(kChanged);
        },
        [finish](const requests::Error& error) { finish(error.text(kChangeFailed)); });
}

// --------------------------------------------------------------------- list

LMRDailyUserInfoCollectionView::LMRDailyUserInfoCollectionView(QWidget* parent)
    : platform::CollectionView(new LMRDailyUserinfoCollectionFlowLayout, parent), m_posts([] {
          shell::PagedList<LMRDailyWallListModel>::Settings settings;
          // A refused page leaves the list idle. Pages are keyed by each post's Id.
          settings.refused = shell::ListPaging::Refused::StaysIdle;
          settings.pagingKeys = shell::ListPaging::keysOf(&LMRDailyWallListModel::Id);
          return settings;
      }()) {
    setBackgroundColor(palette::ListBackground);
    setAlwaysBounceVertical(true);
    registerCell<LMRDailyUserInfoCollectionViewCell>(LMRDailyUserInfoCollectionViewCell::Identifier);
    registerSupplementaryView<LMRDailyUserInfoCollectionHeaderView>(
        platform::ElementKind::Header, LMRDailyUserInfoCollectionHeaderView::Identifier);
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(
        platform::ElementKind::Footer, LMRLoadingFooterCollectionReusableView::Identifier);
    setDataSource(this);
    setDelegate(this);
    // The posts request uses m_uid whether it is a first page or a next one. Only when a user is
    // held can more pages load.
    m_posts.attach(this, {.request = [this](bool) { return daily::userPostsPage(m_uid); },
                          .pageDone = [this](shell::ListPaging::Outcome) { reloadData(); },
                          .beforeOwnLoad = {},
                          .mayLoadMore = [this] { return bool(m_userinfoModel); },
                          // Without the user no post was asked for: a pull
                          // asks for the user again.
                          .reload =
                              [this] {
                                  // With a user loaded, or no uid, false leaves the pull to the
                                  // list's own reload.
                                  if (m_userinfoModel || m_uid.toInt() == 0) return false;
                                  loadDailyUserinfo(m_uid, m_userSuccess, m_userFailure);
                                  return true;
                              }});
}

LoadState LMRDailyUserInfoCollectionView::requestStatus() const {
    // Until the user record exists, the page reports the user fetch's state, not the posts'.
    return m_userinfoModel ? m_posts.status() : m_userStatus;
}

void LMRDailyUserInfoCollectionView::loadDailyUserinfo(const core::UserId& uid, Success success,
                                                       Failure failure) {
    m_uid = uid;
    // The callbacks are kept so a pull, through the reload hook, can repeat this call as it was.
    m_userSuccess = success;
    m_userFailure = failure;
    m_userStatus = LoadState::Loading;
    // Without a user, the posts' state goes back to Idle, so the footer shows no leftover state.
    if (!m_userinfoModel) m_posts.setStatus(LoadState::Idle);
    // Each call bumps the counter, and answers for older calls are dropped. For example, after two
    // calls m_loads is 2, and the first answer, carrying 1, returns early.
    const quint64 load = ++m_loads;
    daily::fetchDailyUser(
        uid, this,
        [this, load, success](const LMRDailyUserinfoModelPtr& user) {
            if (load != m_loads) return;
            m_userinfoModel = user;
            m_userStatus = LoadState::Idle;
            // The first page of posts is asked for only now. reloadData brings in the header,
            // whose height was 0 until the user arrived.
            loadPage(false);
            reloadData();
            if (success) success(m_userinfoModel);
        },
        [this, load, failure](const requests::Error& error) {
            // A refused or unreadable user leaves the page as it is, loading
            // nothing more.
            if (load != m_loads) return;
            // The failure callback may destroy this view, so self is checked before touching
            // members.
            QPointer<LMRDailyUserInfoCollectionView> self(this);
            // Only a Failed error reaches the caller's failure. Other kinds just mark the page
            // failed.
            if (error.kind == requests::Error::Failed && failure) failure();
            if (!self) return;
            m_userStatus = LoadState::Failed;
            // Until a user is there the footer follows the user's state (the
            // posts' is Idle meanwhile), and the page says why it is empty.
            if (!m_userinfoModel) {
                m_posts.setStatus(LoadState::Failed);
                m_posts.recordFailed(error);
            }
            m_posts.showFooterState();
        });
}

double LMRDailyUserInfoCollectionView::barAlphaForOffset(double y) {
    // Offsets up to 20 leave the bar clear. It then fades in over the next 44. For example, y 42
    // gives 0.5, and y 64 or more gives 1.
    if (y <= 20) return 0;
    return std::min(1.0, (y - 20) / 44);
}

void LMRDailyUserInfoCollectionView::offsetChanged() {
    // The paged list sees the scroll first, then the bar's tint follows the offset.
    m_posts.scrolled();
    scrollViewDidScroll(this);
}

void LMRDailyUserInfoCollectionView::scrollViewDidScroll(platform::ScrollView*) {
    const double y = contentOffset().y();
    if (y - m_previousOffsetY == 64) return;
    m_previousOffsetY = y;
    platform::ViewController* screen = Function::viewController(this);
    // Without a navigation stack there is no bar to tint.
    if (!screen || !screen->navigationController()) return;
    NavigationBarCustom::lmrSetBackgroundColor(screen->navigationController()->navigationBar(),
                                               palette::withAlpha(Qt::white, barAlphaForOffset(y)));
}

int LMRDailyUserInfoCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    return m_posts.count();
}

platform::CollectionViewCell*
LMRDailyUserInfoCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                       const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRDailyUserInfoCollectionViewCell*>(
        dequeueReusableCell(LMRDailyUserInfoCollectionViewCell::Identifier, indexPath));
    cell->setPost(m_posts.at(indexPath.item));
    return cell;
}

std::optional<QSizeF>
LMRDailyUserInfoCollectionView::referenceSizeForHeaderInSection(platform::CollectionView*, int) {
    const double w = platform::Screen::width();
    // A zero-height header until the user loads keeps the page empty above the footer.
    return QSizeF(w, m_userinfoModel ? w * 4 / 5 + 60 : 0);
}

platform::CollectionReusableView* LMRDailyUserInfoCollectionView::viewForSupplementaryElement(
    platform::CollectionView*, platform::ElementKind kind, const platform::IndexPath& indexPath) {
    if (kind == platform::ElementKind::Footer) {
        platform::CollectionReusableView* footer = dequeueReusableSupplementaryView(
            kind, LMRLoadingFooterCollectionReusableView::Identifier, indexPath);
        // The paged list gets each dequeued footer, so its state shows there.
        m_posts.setFooter(footer);
        return footer;
    }
    auto* header = qobject_cast<LMRDailyUserInfoCollectionHeaderView*>(
        dequeueReusableSupplementaryView(kind, LMRDailyUserInfoCollectionHeaderView::Identifier, indexPath));
    // A dequeued view of another type gives no header.
    if (!header) return nullptr;
    m_headerView = header;
    // Hidden until the user loads, and filled from the held record each time it is dequeued.
    header->setVisible(bool(m_userinfoModel));
    if (m_userinfoModel) header->setUserinfoModel(m_userinfoModel);
    return header;
}

void LMRDailyUserInfoCollectionView::didSelectItemAtIndexPath(platform::CollectionView*,
                                                              const platform::IndexPath& indexPath) {
    const LMRDailyWallListModelPtr post = m_posts.at(indexPath.item);
    platform::ViewController* screen = Function::viewController(this);
    // A missing post, or no navigation stack, makes the tap do nothing.
    if (!post || !screen || !screen->navigationController()) return;
    auto* detail = new LMRDalilyDetailViewController;
    // setListedPost gives the detail screen its pid from the post's Id. It also keeps the card the
    // detail uses when counting sent comments.
    detail->setListedPost(post);
    screen->navigationController()->pushViewController(detail, true);
}

// ------------------------------------------------------------------- screen

LMRDalilyUserInfoViewController::LMRDalilyUserInfoViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRDalilyUserInfoViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    m_list = new LMRDailyUserInfoCollectionView(view());
    m_list->setGeometry(view()->rect());
    m_list->show();
    if (platform::NavigationController* nav = navigationController()) {
        nav->setNavigationBarHidden(false, false);
        // The bar starts transparent over the cover. Scrolling tints it through offsetChanged.
        NavigationBarCustom::lmrSetBackgroundColor(nav->navigationBar(), Qt::transparent);
    }
}

void LMRDalilyUserInfoViewController::viewDidLayoutSubviews() {
    platform::ViewController::viewDidLayoutSubviews();
    if (m_list) m_list->setGeometry(view()->rect());
}

void LMRDalilyUserInfoViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    // Coming back reapplies the bar tint for the list's current offset.
    m_list->offsetChanged();
    if (platform::NavigationController* nav = navigationController())
        NavigationBarCustom::lmrSetShadowImage(nav->navigationBar());
    // A zero uid means no user was set, so nothing is fetched.
    if (m_uid.toInt() == 0) return;
    QPointer<LMRDalilyUserInfoViewController> self(this);
    // Every appearance refetches the user. On success the list asks again for the first page of
    // posts.
    m_list->loadDailyUserinfo(m_uid,
                              [self](const LMRDailyUserinfoModelPtr& user) {
                                  if (self) self->m_userinfoModel = user;
                              },
                              {});
}

void LMRDalilyUserInfoViewController::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
    if (platform::NavigationController* nav = navigationController())
        NavigationBarCustom::lmrTranslucent(nav->navigationBar());
}

void LMRDalilyUserInfoViewController::viewWillDisappear(bool animated) {
    platform::ViewController::viewWillDisappear(animated);
    // The bar's custom look is reset when this screen is about to go.
    if (platform::NavigationController* nav = navigationController())
        NavigationBarCustom::lmrReset(nav->navigationBar());
}
