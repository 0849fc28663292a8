/*
 * Implements an album detail screen: a controller that hosts a comment list and a hidden comment
 * bar, and a list whose header shows an album record. setOriginalDetailModel feeds the header's
 * labels, the like state and the liker avatar slots, whose widths and spacings drive
 * layoutSubviews. The like state is read from the shared reaction store, and a watch set up in the
 * constructor keeps it current. Delete asks for confirmation, sends the request to the static
 * delete path, and on success drops the album from the cached lists and pops the screen. Comment
 * rows get a long-press menu.
 */
#include "LMROriginalAlbumDetailViewController.h"

#include "LMROriginalAlbumDetailSubCollection.h"
#include "LMRPaintingDetailCollectionHeaderView.h"
#include "OriginalLikes.h"
#include "OriginalsRequests.h"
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
#include "platform/ui/MenuController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "shell/Function.h"
#include "shell/LMRAnimateHelper.h"
#include "shell/LMRSharedView.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/LikeTap.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

// Used both to register and to dequeue comment cells in the list below.
const QString LMROriginalAlbumDetailCollectionViewCell::Identifier =
    QStringLiteral("LMROriginalAlbumDetailCollectionViewCell");
// shareTap fills %1 with the record's nickname.
const QString LMROriginalAlbumDetailViewController::kShareTitleFormat =
    QStringLiteral("来自「%1」画师 #雾屿#");

namespace {
// Sizes in points. The avatar's 80 is twice its corner radius of 40, and the liker's 30 is twice
// its radius of 15, so both draw as circles.
constexpr int kDetailAvatar = 80;
constexpr int kDetailMargin = 15;
constexpr int kLikerWidth = 30;
constexpr int kLikerSpace = 7;

// A function-local static shared by every header. It is empty until setDeletePath stores a path.
QString& albumDeletePath() {
    static QString path;
    return path;
}

// The album out of the painter's albums and the album list, both saved; the
// archived count one lower (never below 0).
void forgetAlbum(const core::PaintingId& oid, const originals::SenderRecord& painter) {
    // Removes the album from the two cached lists named by these keys.
    originals::forgetCachedOriginal(oid, QString::fromLatin1(LMRConstant::KeyUserOriginalMoreList),
                                    QString::fromLatin1(LMRConstant::KeyOriginalAlbumList));
    // The painter callback edits the stored user record. qMax keeps the count at zero, so 0 − 1
    // becomes 0, not −1.
    painter([](LMRUserInfoModel& user) { user.originalNum = qMax<qint64>(user.originalNum - 1, 0); });
}
} // namespace

// ---------------------------------------------------------------------------

LMROriginalAlbumDetailCollectionViewCell::LMROriginalAlbumDetailCollectionViewCell(QWidget* parent)
    : community::CommentCellBase(parent) {}

// ---------------------------------------------------------------------------

QString LMROriginalAlbumDetailCollectionHeader::deletePath() {
    return albumDeletePath();
}

void LMROriginalAlbumDetailCollectionHeader::setDeletePath(const QString& path) {
    albumDeletePath() = path;
}

LMROriginalAlbumDetailCollectionHeader::LMROriginalAlbumDetailCollectionHeader(QWidget* parent)
    : platform::CollectionReusableView(parent) {
    // Not kept as a member; layoutSubviews finds it again by this object name among direct
    // children.
    auto* background = new platform::View(this);
    background->setObjectName(QStringLiteral("background"));
    background->setBackgroundColor(Qt::white);

    avatarImage = new platform::ImageView(this);
    avatarImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    avatarImage->setCornerRadius(40);
    avatarImage->setBorder(2, Qt::white);
    avatarImage->setImage(platform::Images::named(originals::kAvatarDefault));

    desLabel = new platform::Label(this);
    desLabel->setNumberOfLines(0);
    desLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    desLabel->setTextColor(palette::TextDark);
    desLabel->setFont(palette::systemFont(palette::TextSize::Body));
    desLabel->setText(QStringLiteral("画集的描述"));
    dateLabel = new platform::Label(this);
    dateLabel->setTextColor(palette::Muted);
    dateLabel->setFont(palette::systemFont(palette::TextSize::Footnote));
    dateLabel->setText(QStringLiteral("01月01日"));

    likeBtn = new platform::Button(this);
    likeBtn->setImage(platform::Images::named("game-liked-gray"));
    likeCountBackView = new platform::View(this);
    likeCountBackView->setBackgroundColor(palette::ListBackground);
    likeCountBackView->setCornerRadius(10);
    likeCountLabel = new platform::Label(likeCountBackView);
    likeCountLabel->setAlignment(Qt::AlignCenter);
    likeCountLabel->setTextColor(palette::Muted);
    likeCountLabel->setFont(palette::systemFont(palette::TextSize::Caption));
    likeCountLabel->setText(QStringLiteral("+0"));

    // Every slot starts at full width and spacing, so before any record arrives the layout shows
    // all five default avatars.
    for (int i = 0; i < kLikerSlots; ++i) {
        avatars[i] = new platform::ImageView(this);
        avatars[i]->setContentMode(platform::ImageView::ContentMode::AspectFill);
        avatars[i]->setCornerRadius(15);
        avatars[i]->setImage(platform::Images::named(originals::kAvatarDefault));
        m_likerWidth[i] = kLikerWidth;
        m_likerSpace[i] = kLikerSpace;
    }

    deleteBtn = new platform::Button(this);
    deleteBtn->setTitle(QStringLiteral("删除"));
    deleteBtn->setTitleColor(palette::Muted);
    deleteBtn->hide(); // for the painter, once there is a record

    collectionView = new LMROriginalAlbumDetailSubCollection(this);
    // Two and a half tile heights: with a width of 390 this is 585, room for three rows of 195
    // tiles.
    m_gridHeight = int(1.5 * platform::Screen::width());

    connect(likeBtn, &QAbstractButton::clicked, this, &LMROriginalAlbumDetailCollectionHeader::likeBtnClick);
    // The first lambda picks the key to follow, an empty album id while no record is set. The
    // second copies each new state into the record and redraws the button and count.
    reactions::Store::shared().watch<core::OriginalAlbumKind>(
        this, [this] { return m_model ? originals::albumKey(m_model->oid) : core::OriginalAlbumId(); },
        [this](const reactions::State& like) {
            originals::takeLike(*m_model, like);
            showLike(like);
        });
    connect(deleteBtn, &QAbstractButton::clicked, this,
            &LMROriginalAlbumDetailCollectionHeader::deleteBtnClick);
    (new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { avatarImageTap(); },
                                        avatarImage))
        ->addToView(avatarImage);
}

void LMROriginalAlbumDetailCollectionHeader::setOriginalDetailModel(const LMROriginalDetailModelPtr& model) {
    // A null record is still stored, so later taps return early, but the labels keep what they
    // last showed.
    m_model = model;
    if (!model) return;
    const LMRUserInfoModelPtr user = Session::currentUser();
    // Shown only when someone is signed in and the current user's uid equals the record's uid.
    deleteBtn->setVisible(Session::anyoneSignedIn() && user && user->uid == model->uid);
    m_oid = model->oid;
    avatarImage->setImageWithURL(QUrl(model->avatar), platform::Images::named(originals::kAvatarDefault));
    // The store's state takes precedence over the record's own like. takeLike writes it back so
    // the record and the button agree.
    const reactions::State like =
        reactions::Store::shared().stateOr(originals::albumKey(model->oid), originals::likeOf(*model));
    originals::takeLike(*model, like);
    showLike(like);
    desLabel->setText(model->content);
    dateLabel->setText(LMRPaintingDetailCollectionHeaderView::formatterTimeMMdd(model->createTime));

    const qsizetype n = model->likedUsers.size();
    // With no likers every width and spacing is zero, so layoutSubviews hides all five slots.
    if (Function::empty(QVariant(model->likedUsers))) {
        m_likerWidth.fill(0);
        m_likerSpace.fill(0);
    } else {
        // Loads at most five avatars, reading the "avatar" key of each liked-user map.
        for (int i = 0; i < kLikerSlots && i < n; ++i)
            avatars[i]->setImageWithURL(
                QUrl(coerce::toString(model->likedUsers.at(i).toMap().value(QStringLiteral("avatar")))),
                platform::Images::named(originals::kAvatarDefault));
        // Five or more keep the slots as they are laid out.
        if (n < kLikerSlots)
            for (int i = 0; i < kLikerSlots; ++i) {
                m_likerWidth[i] = i < n ? kLikerWidth : 0;
                m_likerSpace[i] = i < n ? kLikerSpace : 0;
            }
    }
    // Applies the new slot sizes now rather than waiting for the next resize.
    layoutSubviews();
}

void LMROriginalAlbumDetailCollectionHeader::showLike(const reactions::State& like) {
    m_liked = like.liked;
    likeBtn->setImage(platform::Images::named(m_liked ? "game-liked-red" : "game-liked-gray"));
    likeCountLabel->setText(originals::countText(like.count));
}

void LMROriginalAlbumDetailCollectionHeader::likeBtnClick() {
    // Asks for sign-in first. Without a record nothing happens.
    if (!shell::signedInOrAsk(this) || !m_model) return;
    // Nothing is sent for an album's like here. The store tells this header,
    // the album list's tiles and its cached list.
    if (!originals::tapAlbumLike(this, m_model->oid, originals::likeOf(*m_model), false)) return;
    LMRAnimateHelper::springWithView(likeBtn, 0.5);
}

void LMROriginalAlbumDetailCollectionHeader::deleteBtnClick() {
    if (!m_model) return;
    // The alert can outlive the header. The guarded pointer turns a late confirmation into a
    // no-op.
    QPointer<LMROriginalAlbumDetailCollectionHeader> self(this);
    auto* alert = platform::AlertController::alert(QStringLiteral("删除画作"), {}, QStringLiteral("取消"),
                                                   {QStringLiteral("确定")}, [self](int index) {
                                                       // Only index 1 deletes; any other index just closes
                                                       // the alert.
                                                       if (index == 1 && self) self->deleteAlbum();
                                                   });
    alert->setProperty("tag", kDeleteAlertTag);
    alert->show(this);
}

void LMROriginalAlbumDetailCollectionHeader::deleteAlbum() {
    if (!m_model) return;
    // The overlay is attached to the navigation controller's view when there is one, otherwise to
    // this view's window.
    QPointer<platform::ViewController> screen = Function::viewController(this);
    QPointer<LMRWindowLoadingView> loading = LMRWindowLoadingView::instanceWindowLoadingView();
    loading->setParent(screen && screen->navigationController() ? screen->navigationController()->view()
                                                                : window());
    loading->show(QStringLiteral("删除中"));
    const QString failed = QStringLiteral("糟了，删除失败！");
    // With no path set the overlay ends in failure and no request is made.
    if (deletePath().isEmpty()) {
        loading->hideFailure(failed);
        return;
    }
    // The id is copied into the success handler so that handler never reads the header, which may
    // be gone by then.
    const core::PaintingId oid = m_oid;
    originals::deleteAlbum(
        deletePath(), core::OriginalAlbumId::fromVariant(m_model->oid.value()),
        [screen, loading, oid](const originals::SenderRecord& painter) {
            if (loading) loading->hideAnimated();
            forgetAlbum(oid, painter);
            if (!screen) return;
            Function::popSoon(screen);
        },
        [loading, failed](const requests::Error& error) {
            if (loading) loading->hideFailure(error.text(failed));
        });
}

void LMROriginalAlbumDetailCollectionHeader::avatarImageTap() {
    if (!m_model) return;
    // Opens the painter's page for the record's uid, marked as pushed from a detail screen.
    auto* page = new LMRUserOriginalInfoViewController;
    page->setUid(m_model->uid);
    page->setIsDetailControllerPush(true);
    shell::routes::push(this, page);
}

void LMROriginalAlbumDetailCollectionHeader::resizeEvent(QResizeEvent* event) {
    platform::CollectionReusableView::resizeEvent(event);
    // Lays out again on every size change.
    layoutSubviews();
}

void LMROriginalAlbumDetailCollectionHeader::layoutSubviews() {
    // Fixed offsets from both edges. With a width of 390: the count badge at x 319, the like
    // button at 283, and the text 328 wide.
    const int w = width();
    if (auto* background =
            findChild<platform::View*>(QStringLiteral("background"), Qt::FindDirectChildrenOnly))
        background->setGeometry(0, 0, w, height() - 10);
    avatarImage->setGeometry(kDetailMargin, 15, kDetailAvatar, kDetailAvatar);
    dateLabel->setGeometry(kDetailMargin + kDetailAvatar + 10, 30, 120, 20);
    likeCountBackView->setGeometry(w - kDetailMargin - 56, 30, 56, 20);
    likeCountLabel->setGeometry(0, 0, 56, 20);
    likeBtn->setGeometry(w - kDetailMargin - 56 - 36, 25, 30, 30);
    desLabel->setGeometry(31, 110, w - 62, 60);
    // x starts at the margin minus one spacing, so the first slot lands at 8 + 7 = 15 and the next
    // at 15 + 30 + 7 = 52. Zero-width, zero-spacing slots add nothing, so hidden slots leave no
    // gap.
    int x = kDetailMargin - kLikerSpace;
    for (int i = 0; i < kLikerSlots; ++i) {
        x += m_likerSpace[i];
        avatars[i]->setGeometry(x, 180, m_likerWidth[i], kLikerWidth);
        avatars[i]->setVisible(m_likerWidth[i] > 0);
        x += m_likerWidth[i];
    }
    deleteBtn->setGeometry(w - kDetailMargin - 50, 180, 50, 30);
    // The grid sits below the liker row, at y 230, with the height fixed in the constructor.
    collectionView->setGeometry(0, 230, w, m_gridHeight);
}

// ---------------------------------------------------------------------------

LMROriginalAlbumDetailCollectionView::LMROriginalAlbumDetailCollectionView(QWidget* parent)
    : platform::CollectionView(new platform::CollectionViewFlowLayout, parent) {
    // The cast holds because the constructor passed a flow layout to the base.
    auto* layout = static_cast<platform::CollectionViewFlowLayout*>(collectionViewLayout());
    layout->setMinimumLineSpacing(0);
    // The footer is screen width by 50.
    layout->setFooterReferenceSize(QSizeF(platform::Screen::width(), 50));
    setDataSource(this);
    setDelegate(this);
    setBackgroundColor(Qt::transparent);
    setContentInset(QMarginsF(0, 0, 0, 10));
    setAlwaysBounceVertical(true);
    // This name must match the one used to dequeue the header in viewForSupplementaryElement.
    registerSupplementaryView<LMROriginalAlbumDetailCollectionHeader>(
        platform::ElementKind::Header, QStringLiteral("LMROriginalAlbumDetailCollectionHeader"));
    registerCell<LMROriginalAlbumDetailCollectionViewCell>(
        LMROriginalAlbumDetailCollectionViewCell::Identifier,
        [this](LMROriginalAlbumDetailCollectionViewCell* cell) {
            // The recognizer lives in the cell: it never outlives it.
            (new platform::LongPressGestureRecognizer(
                 [this, cell](platform::GestureRecognizer* recognizer) {
                     // Only the Began state opens the menu, so one long hold opens it once.
                     if (recognizer->state() == platform::GestureRecognizer::State::Began) longPress(cell);
                 },
                 cell))
                ->addToView(cell);
        });
    registerSupplementaryView<LMRLoadingFooterCollectionReusableView>(
        platform::ElementKind::Footer, LMRLoadingFooterCollectionReusableView::Identifier);
}

void LMROriginalAlbumDetailCollectionView::longPress(LMROriginalAlbumDetailCollectionViewCell* cell) {
    if (!cell) return;
    // Keeps the cell, its text and its id for the menu. The text and id are empty when the cell
    // has no comment.
    m_longTapCell = cell;
    m_copyCommentString = cell->commentModel() ? cell->commentModel()->content : QString();
    m_reportCommentID = cell->commentModel() ? cell->commentModel()->cid : core::CommentId();
    cell->becomeFirstResponder();
    platform::MenuController& menu = platform::MenuController::shared();
    // Both items carry empty actions.
    menu.setMenuItems({{QStringLiteral("复制"), [] {}}, {QStringLiteral("举报"), [] {}}});
    // The cell's rect is mapped into the list's coordinates and moved down by kMenuOffset.
    menu.setTargetRect(QRect(cell->mapTo(this, QPoint(0, 0)), cell->size()).translated(0, kMenuOffset), this);
    menu.setMenuVisible(true, true);
}

int LMROriginalAlbumDetailCollectionView::numberOfItemsInSection(platform::CollectionView*, int) {
    // The row count follows m_commentData.
    return int(m_commentData.size());
}

platform::CollectionViewCell*
LMROriginalAlbumDetailCollectionView::cellForItemAtIndexPath(platform::CollectionView*,
                                                             const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMROriginalAlbumDetailCollectionViewCell*>(
        dequeueReusableCell(LMROriginalAlbumDetailCollectionViewCell::Identifier, indexPath));
    cell->actionPromptView()->hide();
    // value() returns a null pointer for an index out of range rather than asserting.
    cell->setCommentModel(m_commentData.value(indexPath.item));
    return cell;
}

platform::CollectionReusableView* LMROriginalAlbumDetailCollectionView::viewForSupplementaryElement(
    platform::CollectionView*, platform::ElementKind kind, const platform::IndexPath& indexPath) {
    // The header is kept in m_headerView. Any other kind is treated as the footer, and
    // qobject_cast yields null if the dequeued view is not a loading footer.
    if (kind == platform::ElementKind::Header) {
        m_headerView = static_cast<LMROriginalAlbumDetailCollectionHeader*>(dequeueReusableSupplementaryView(
            kind, QStringLiteral("LMROriginalAlbumDetailCollectionHeader"), indexPath));
        return m_headerView;
    }
    m_footerView = qobject_cast<LMRLoadingFooterCollectionReusableView*>(dequeueReusableSupplementaryView(
        kind, LMRLoadingFooterCollectionReusableView::Identifier, indexPath));
    return m_footerView;
}

std::optional<QSizeF>
LMROriginalAlbumDetailCollectionView::sizeForItemAtIndexPath(platform::CollectionView*,
                                                             const platform::IndexPath&) {
    // Every comment row is screen width by kRowHeight, whatever its index.
    return QSizeF(platform::Screen::width(), kRowHeight);
}

std::optional<QSizeF>
LMROriginalAlbumDetailCollectionView::referenceSizeForHeaderInSection(platform::CollectionView*, int) {
    // The header is screen width by kHeaderHeight, whatever the section.
    return QSizeF(platform::Screen::width(), kHeaderHeight);
}

// ---------------------------------------------------------------------------

LMROriginalAlbumDetailViewController::LMROriginalAlbumDetailViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
    // The thread is created with the album kind and owned by this controller.
    m_thread = new community::CommentThread(community::threads::album, this);
}

void LMROriginalAlbumDetailViewController::setPid(const core::OriginalAlbumId& pid) {
    m_pid = pid;
    // The thread is keyed by the album id's integer value.
    m_thread->setItemId(pid.toInt());
    // The screen loads nothing of its own: the album is shown as given.
    m_thread->setItemShown(true);
}

void LMROriginalAlbumDetailViewController::setPid(const core::PaintingId& pid) {
    // Converts the painting id to an album id through its integer value.
    setPid(core::OriginalAlbumId(pid.toInt()));
}

void LMROriginalAlbumDetailViewController::viewDidLoad() {
    view()->setAutoFillBackground(true);
    // Fills the background with the list colour.
    QPalette colours = view()->palette();
    colours.setColor(QPalette::Window, palette::ListBackground);
    view()->setPalette(colours);
    // The list comes before the bar; as a later sibling, the bar draws above it.
    m_list = new LMROriginalAlbumDetailCollectionView(view());
    m_thread->setHostView(m_list);
    community::CommentBar::Settings settings;
    settings.photoButton = false;
    settings.failedTitle = QStringLiteral("发送失败");
    settings.disabledAfterSend = false;
    m_bar = new community::CommentBar(m_thread, settings, view());
    m_bar->setList(m_list);
    m_bar->hide(); // and nothing shows it
}

void LMROriginalAlbumDetailViewController::viewDidLayoutSubviews() {
    // Before viewDidLoad there is no list or bar, so layout waits.
    if (!m_list) return;
    m_list->setGeometry(view()->rect());
    m_bar->layoutInParent();
}

void LMROriginalAlbumDetailViewController::viewWillAppear(bool animated) {
    // Shows the navigation bar on every appearance, animated as asked.
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    m_bar->screenWillAppear();
}

void LMROriginalAlbumDetailViewController::viewWillDisappear(bool) {
    m_bar->screenWillDisappear();
}

void LMROriginalAlbumDetailViewController::sendTap() {
    m_bar->sendComment();
}

void LMROriginalAlbumDetailViewController::shareTap() {
    if (!m_model) return;
    LMRSharedView* panel = LMRSharedView::instanceLMRSharedView();
    // The %1 in the format takes the record's nickname.
    const QString title = kShareTitleFormat.arg(m_model->nickname);
    panel->sinaImageURL(m_model->picture, title);
    panel->wechatSessionImageURL(m_model->picture, QString(), title, LMRShareTypePicture);
    panel->wechatFriendImageURL(m_model->picture, QString(), title, LMRShareTypePicture);
    panel->showOver(this);
}
