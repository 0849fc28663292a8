/*
 * Builds the account tab: a user header (avatar, login button, two counter strips, a message
 * button) above two lists that share one frame over a gradient. LMRAccountTableView is the
 * signed-in menu and LMRSettingTableView the signed-out one. showSignedIn and showSignedOut swap
 * the lists and fill the header from Session::currentUser(). viewWillAppear chooses the state on
 * every appearance. NotificationSignedInUserChanged redraws only the signed-in state. Coming back
 * from the guess game can open an album: viewWillDisappear notes that the game was pushed, and
 * viewWillAppear then pushes an AlbumViewer for m_dataIDInGuess if one is set.
 */
#include "LMRAccountViewController.h"

#include "LMRAboutViewController.h"
#include "LMRFeedbackViewController.h"
#include "LMRSettingViewController.h"
#include "LMRUserPreferencesViewController.h"
#include "community/LMRMessageViewController.h"
#include "community/SignedInUser.h"
#include "core/CacheManager.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "core/SignedInRecord.h"
#include "core/UserDefaultsManager.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/NavigationController.h"
#include "shell/Function.h"
#include "shell/LMRCacheClearing.h"
#include "shell/LMRSettingTableViewCell.h"
#include "shell/Palette.h"
#include "shell/Routes.h"
#include "shell/ScreenRegistry.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

// A single reuse identifier, registered by both lists for LMRSettingTableViewCell.
const QString kAccountCell = QStringLiteral("cell");
constexpr int kAccountAvatarSize = 105;
// The lists begin directly under the header's height.
constexpr int kListTop = community::UserHeaderView::kHeight;

QString count(qint64 value) {
    return QString::number(value);
}

// Counts the liked array that CacheManager holds under KeyUserLiked and returns it as a decimal
// string.
QString likedCount() {
    return count(CacheManager::objectArrayCountForKey(LMRConstant::KeyUserLiked));
}

platform::Label* countLabel(QWidget* parent) {
    auto* label = new platform::Label(parent);
    label->setFont(palette::systemFont(palette::TextSize::Footnote));
    label->setTextColor(palette::TextMedium);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// pair holds the title first, then the image name. value() yields an empty string for a missing
// entry, so a short pair leaves the title or image name empty.
void setRow(LMRSettingTableViewCell* cell, const QStringList& pair) {
    cell->titleLabel()->setText(pair.value(0));
    cell->titleLabel()->setTextColor(palette::TextDark);
    cell->iconImageView()->setImage(platform::Images::named(pair.value(1)));
}

// Behind the lists: white fading to #FBFBFB downwards.
class GradientView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, Qt::white);
        gradient.setColorAt(1, palette::AccountHeaderFadeEnd);
        painter.fillRect(rect(), gradient);
    }
};

} // namespace

// ------------------------------------------------------------ account menu

LMRAccountTableView::LMRAccountTableView(QWidget* parent)
    : platform::TableView(platform::TableView::Style::Plain, parent) {
    registerCell<LMRSettingTableViewCell>(kAccountCell);
    setRowHeight(44);
    m_guessRedDot = new platform::ImageView(this);
    m_guessRedDot->setImage(platform::Images::named(QStringLiteral("remind-red-dot")));
    m_guessRedDot->hide();
    m_likedCountLabel = countLabel(this);
    m_likedCountLabel->hide();
    Function::hideExtraCellLine(this);
    // Fills m_list. dataSource() is only tested here, before setDataSource below, and reloading
    // waits for it.
    setRole(0);
    // Last: the list asks for its rows as soon as it has a data source.
    setDelegate(this);
    setDataSource(this);
}

void LMRAccountTableView::setRole(int role) {
    m_role = role;
    // Five entries. The first depends on role: 1 gives painting upload, and any other value gives
    // the painter application. Then come liked, downloads, guess and settings.
    m_list = {role == 1 ? QStringList{QStringLiteral("上传画作"), QStringLiteral("picture-upload")}
                        : QStringList{QStringLiteral("申请画师"), QStringLiteral("avatar-v-icon")},
              {QStringLiteral("Liked"), QStringLiteral("setting-liked")},
              {QStringLiteral("下载"), QStringLiteral("setting-download")},
              {QStringLiteral("猜图"), QStringLiteral("setting-guess")},
              {QStringLiteral("设置"), QStringLiteral("setting-setting")}};
    if (dataSource()) reloadData();
}

int LMRAccountTableView::indexOfRow(const platform::IndexPath& indexPath) {
    // Maps the 1 + 3 + 1 rows onto m_list: section 0 is index 0, section 1 rows 0–2 are indexes
    // 1–3, and section 2 is index 4. For example, section 1 row 2 is index 3, the guess entry.
    // Rows are clamped to 0..2.
    return indexPath.section == 0 ? 0 : indexPath.section == 1 ? 1 + qBound(0, indexPath.row(), 2) : 4;
}

int LMRAccountTableView::numberOfSectionsInTableView(platform::TableView*) {
    return 3;
}

int LMRAccountTableView::numberOfRowsInSection(platform::TableView*, int section) {
    return section == 1 ? 3 : 1;
}

std::optional<qreal> LMRAccountTableView::heightForHeaderInSection(platform::TableView*, int section) {
    return section == 0 ? 1 : 6;
}

// Moves a shared accessory (a single label or dot owned by the table) into the row that should
// show it. When a reused cell that holds the accessory now shows another row, the accessory is
// hidden and returned to the table.
void LMRAccountTableView::placeOnRow(QWidget* view, bool here, platform::TableViewCell* cell,
                                     const QRect& frame) {
    if (!view) return;
    if (here) {
        view->setParent(cell->contentView());
        view->setGeometry(frame);
        view->raise();
    } else if (view->parentWidget() == cell->contentView()) {
        view->hide();
        view->setParent(this);
    }
}

platform::TableViewCell* LMRAccountTableView::cellForRowAtIndexPath(platform::TableView*,
                                                                    const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRSettingTableViewCell*>(dequeueReusableCell(kAccountCell));
    const int index = indexOfRow(indexPath);
    setRow(cell, m_list.value(index));
    cell->setAccessoryView(shell::settingIndicator());
    // The upload row uses the register blue and does not highlight, but it still acts on
    // selection.
    const bool upload = index == 0 && m_role == 1;
    if (upload) cell->titleLabel()->setTextColor(palette::RegisterBlue);
    cell->setSelectionStyle(upload ? platform::TableViewCell::SelectionStyle::None
                                   : platform::TableViewCell::SelectionStyle::Default);

    const bool liked = index == 1;
    // The count label sits at the table width less 110 (265 on a 375 table), 60 wide and 44 high
    // to match the row height.
    placeOnRow(m_likedCountLabel, liked, cell, QRect(width() - 110, 0, 60, 44));
    if (liked) m_likedCountLabel->show();
    const bool guess = index == 3;
    placeOnRow(m_guessRedDot, guess, cell, QRect(115, 18, 7, 7));
    // The guess row's dot is visible only when community::showsGuessRedDot() returns true.
    if (guess) m_guessRedDot->setVisible(community::showsGuessRedDot());
    return cell;
}

void LMRAccountTableView::didSelectRowAtIndexPath(platform::TableView*,
                                                  const platform::IndexPath& indexPath) {
    deselectRowAtIndexPath(indexPath, true);
    switch (indexOfRow(indexPath)) {
    case 0:
        // Role 1 lets the user pick a picture and pushes the upload route with its JPEG bytes. The
        // QPointer drops that push if the list is gone by the time the picker answers.
        if (m_role == 1) {
            QPointer<LMRAccountTableView> self(this);
            platform::ViewController* owner = Function::viewController(this);
            // The picker is anchored to the owning controller's view, or to the window when no
            // owner is found.
            community::pickPaintingForUpload(
                owner ? owner->view() : window(), [self](const QByteArray& jpeg) {
                    if (self)
                        shell::routes::push(self, shell::routes::make(shell::routes::UploadPainting{jpeg}));
                });
        } else {
            shell::routes::push(this, shell::routes::make(shell::routes::ApplyPainting{}));
        }
        break;
    case 1:
        shell::routes::push(this, shell::routes::make(shell::routes::LikedAlbums{}));
        break;
    case 2:
        shell::routes::push(this, shell::routes::make(shell::routes::Downloads{}));
        break;
    case 3:
        // The dot is hidden and the tap is reported to community before the game is pushed.
        if (m_guessRedDot) m_guessRedDot->hide();
        community::guessEntryTapped();
        shell::routes::push(this, shell::routes::make(shell::routes::GuessGame{}));
        break;
    default:
        // Index 4, the settings row.
        shell::routes::push(this, new LMRSettingViewController);
        break;
    }
}

// ------------------------------------------------------------ settings list

LMRSettingTableView::LMRSettingTableView(QWidget* parent)
    : platform::TableView(platform::TableView::Style::Grouped, parent),
      m_clearing(new LMRCacheClearing(this)) {
    registerCell<LMRSettingTableViewCell>(kAccountCell);
    // Four entries split into two sections of two rows: clear cache and properties, then about and
    // feedback.
    m_list = {{QStringLiteral("清除缓存"), QStringLiteral("setting-clearCache")},
              {QStringLiteral("你的属性"), QStringLiteral("setting-property-type")},
              {QStringLiteral("关于我们"), QStringLiteral("setting-about")},
              {QStringLiteral("反馈建议"), QStringLiteral("setting-feedback")}};
    // The page keeps the number of liked albums here too, but a visitor who
    // is not signed in has no liked list to go to: it is not shown.
    m_likedCountLabel = countLabel(this);
    m_likedCountLabel->hide();
    // Last: the list asks for its rows as soon as it has a data source.
    setDelegate(this);
    setDataSource(this);
}

int LMRSettingTableView::numberOfSectionsInTableView(platform::TableView*) {
    return 2;
}

int LMRSettingTableView::numberOfRowsInSection(platform::TableView*, int) {
    return 2;
}

std::optional<qreal> LMRSettingTableView::heightForHeaderInSection(platform::TableView*, int) {
    return 10;
}

platform::TableViewCell* LMRSettingTableView::cellForRowAtIndexPath(platform::TableView*,
                                                                    const platform::IndexPath& indexPath) {
    auto* cell = static_cast<LMRSettingTableViewCell*>(dequeueReusableCell(kAccountCell));
    // Index is section * 2 + row, with the row clamped to 0..1. For example, section 1 row 1 is 3,
    // feedback.
    const int index = indexPath.section * 2 + qBound(0, indexPath.row(), 1);
    setRow(cell, m_list.value(index));
    QWidget* accessory = nullptr;
    // Properties shows the result label from LMRUserSettingTableView, clear cache has no
    // accessory, and about and feedback show an indicator.
    if (index == 1)
        accessory = LMRUserSettingTableView::propertyResultLabel();
    else if (index > 1)
        accessory = shell::settingIndicator();
    cell->setAccessoryView(accessory);
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    return cell;
}

void LMRSettingTableView::didSelectRowAtIndexPath(platform::TableView*,
                                                  const platform::IndexPath& indexPath) {
    // Same index as cellForRowAtIndexPath but without the clamp; any other value reaches default
    // and does nothing.
    switch (indexPath.section * 2 + indexPath.row()) {
    case 0:
        // Clearing is anchored in the tapped cell's content view. A null cell makes clearCache do
        // nothing.
        clearCache(platform::TableView::cellForRowAtIndexPath(indexPath));
        break;
    case 1:
        shell::routes::push(this, shell::routes::make(shell::routes::PropertyTest{}));
        break;
    case 2:
        shell::routes::push(this, new LMRAboutViewController);
        break;
    case 3:
        shell::routes::push(this, new LMRFeedbackViewController);
        break;
    default:
        break;
    }
}

void LMRSettingTableView::clearCache(platform::TableViewCell* cell) {
    if (cell) m_clearing->clearCache(cell->contentView());
}

LMRClearCacheView::ClearStatus LMRSettingTableView::clearStatus() const {
    return m_clearing->clearStatus();
}

// ------------------------------------------------------------ page

LMRAccountViewController::LMRAccountViewController(QObject* parent) : platform::ViewController(parent) {}

// Counter labels by column. The reader strip is 猜图, Liked, 日常. The painter strip adds 画作 before
// 日常, so its daily label is at index 3.
platform::Label* LMRAccountViewController::guessPassLabel() const {
    return m_generalInfoView->numberLabels().value(0);
}
platform::Label* LMRAccountViewController::likedLabel() const {
    return m_generalInfoView->numberLabels().value(1);
}
platform::Label* LMRAccountViewController::dailyCountLabel() const {
    return m_generalInfoView->numberLabels().value(2);
}
platform::Label* LMRAccountViewController::guessPassPainterLabel() const {
    return m_painterInfoView->numberLabels().value(0);
}
platform::Label* LMRAccountViewController::likedPainterLabel() const {
    return m_painterInfoView->numberLabels().value(1);
}
platform::Label* LMRAccountViewController::originalPainterLabel() const {
    return m_painterInfoView->numberLabels().value(2);
}
platform::Label* LMRAccountViewController::dailyCountPainterLabel() const {
    return m_painterInfoView->numberLabels().value(3);
}

void LMRAccountViewController::viewDidLoad() {
    const int w = platform::Screen::width();
    const int h = platform::Screen::height();
    view()->setAutoFillBackground(true);

    m_header = new community::UserHeaderView({.badgeVisibleAtStart = false}, view());
    m_header->levelButton()->hide();
    m_header->levelLabel()->hide();
    // The 105-point avatar button is centred at y 30; for example, a 375 screen puts it at x 135.
    m_header->headBtn()->setGeometry((w - kAccountAvatarSize) / 2, 30, kAccountAvatarSize,
                                     kAccountAvatarSize);
    m_header->avatarView()->setGeometry(0, 0, kAccountAvatarSize, kAccountAvatarSize);
    // A radius of half the size makes the avatar a circle.
    m_header->avatarView()->setCornerRadius(kAccountAvatarSize / 2.0);
    connect(m_header->headBtn(), &platform::Button::clicked, this, &LMRAccountViewController::avatarTap);
    platform::Button* login = m_header->actionButton();
    login->setGeometry((w - 80) / 2, 170, 80, 26);
    login->setTitle(QStringLiteral("登录"));
    login->setTitleColor(Qt::white);
    login->setBackgroundColor(community::UserHeaderView::kAccent);
    login->setCornerRadius(13);
    connect(login, &platform::Button::clicked, this, &LMRAccountViewController::loginTap);

    // The reader's and the painter's counters in place of the header's own.
    m_header->numView()->hide();
    // Both strips share this frame, and showSignedIn makes exactly one of them visible according
    // to the role.
    const QRect strip(0, 200, w, 50);
    m_generalInfoView = new community::CounterStrip(
        {QStringLiteral("份猜图"), QStringLiteral("Liked"), QStringLiteral("份日常")}, strip, m_header);
    m_generalInfoView->makeCounters(community::UserHeaderView::kAccent);
    // Reader strip: column 0 opens the leaderboard and column 2 the user's daily posts. Column 1
    // (Liked) does nothing.
    connect(m_generalInfoView, &community::CounterStrip::columnTapped, this, [this](int column) {
        if (column == 0) readerGuessPassTap();
        if (column == 2) readerDailyTap();
    });
    m_painterInfoView = new community::CounterStrip({QStringLiteral("份猜图"), QStringLiteral("Liked"),
                                                     QStringLiteral("份画作"), QStringLiteral("份日常")},
                                                    strip, m_header);
    m_painterInfoView->makeCounters(community::UserHeaderView::kAccent);
    // Painter strip: column 0 is the leaderboard, 2 the user's paintings and 3 the daily posts.
    // Column 1 does nothing.
    connect(m_painterInfoView, &community::CounterStrip::columnTapped, this, [this](int column) {
        if (column == 0) painterGuessPassTap();
        if (column == 2) painterOriginalTap();
        if (column == 3) painterDailyTap();
    });

    m_messageView = new platform::Button(m_header);
    m_messageView->setGeometry(w - 70, 30, 40, 15);
    m_messageView->setTitle(QStringLiteral("消息"));
    m_messageView->setTitleColor(community::UserHeaderView::kAccent);
    connect(m_messageView, &platform::Button::clicked, this, &LMRAccountViewController::messageTap);
    m_messageRedDot = new platform::ImageView(m_messageView);
    m_messageRedDot->setImage(platform::Images::named(QStringLiteral("remind-red-dot")));
    // The dot sits at the top-right corner of the 40-wide button (x 33, 7 wide).
    m_messageRedDot->setGeometry(33, 0, 7, 7);
    m_messageRedDot->hide();

    // The lists run from the header down to the screen's height, not the view's.
    const QRect lists(0, kListTop, w, h - kListTop);
    m_backgroundView = new GradientView(view());
    m_backgroundView->setGeometry(lists);
    // The settings list is created first and the account list over it. Only one of them is shown
    // at a time.
    m_settingTableView = new LMRSettingTableView(view());
    m_settingTableView->setGeometry(lists);
    m_settingTableView->setBackgroundColor(Qt::transparent);
    m_accountTableView = new LMRAccountTableView(view());
    m_accountTableView->setGeometry(lists);
    m_accountTableView->setBackgroundColor(Qt::transparent);

    // The counters and the name follow the record while the screen is shown
    // or under another (the avatar's own save included: it then finds its picture).
    platform::NotificationCenter::defaultCenter().addObserver(
        this, LMRConstant::NotificationSignedInUserChanged, [this](const platform::Notification&) {
            // Only redraws the signed-in state. A sign-out is picked up on the next
            // viewWillAppear.
            if (Session::anyoneSignedIn() && Session::currentUser()) showSignedIn();
        });
}

void LMRAccountViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true, animated);
    // showSignedIn dereferences the record, so both the signed-in check and a non-null
    // currentUser() are required first.
    if (Session::anyoneSignedIn() && Session::currentUser())
        showSignedIn();
    else
        showSignedOut();

    // The flag and the ID are both cleared before the push, so the album opens only once per
    // return.
    if (m_guessViewController && !m_dataIDInGuess.isEmpty()) {
        shell::routes::AlbumViewer album(m_dataIDInGuess);
        album.guessCollection = true;
        m_dataIDInGuess = {};
        m_guessViewController = false;
        shell::routes::push(this, shell::routes::make(album));
    }
}

void LMRAccountViewController::viewWillDisappear(bool animated) {
    platform::ViewController::viewWillDisappear(animated);
    platform::NavigationController* nav = navigationController();
    if (!nav) return;
    const QList<platform::ViewController*> stack = nav->viewControllers();
    // Only the screen's name is noted: the popped game is not kept alive.
    if (stack.size() > 1 && stack.value(stack.size() - 2) == this &&
        shell::screenNameOf(stack.value(1)) == QLatin1String(shell::routes::GuessGame::kName))
        m_guessViewController = true;
}

void LMRAccountViewController::showSignedOut() {
    m_settingTableView->show();
    m_accountTableView->hide();
    // A visitor's liked count is set on the settings list's label, which stays hidden.
    m_settingTableView->likedCountLabel()->setText(likedCount());
    loginBtn()->show();
    for (QWidget* v :
         {static_cast<QWidget*>(nameLabel()), static_cast<QWidget*>(m_generalInfoView.data()),
          static_cast<QWidget*>(m_painterInfoView.data()), static_cast<QWidget*>(verificationImage()),
          static_cast<QWidget*>(m_messageView.data())})
        v->hide();
    // Any pending avatar load is cancelled, then the login icon is set.
    avatarImage()->cancelImageLoad();
    avatarImage()->setImage(platform::Images::named(QStringLiteral("login-icon")));
    m_settingTableView->reloadData();
}

void LMRAccountViewController::showSignedIn() {
    const LMRUserInfoModelPtr user = Session::currentUser();
    m_settingTableView->hide();
    m_accountTableView->show();
    m_accountTableView->likedCountLabel()->setText(likedCount());
    // setRole rebuilds and reloads the menu; for example, role 1 turns the first row into upload.
    m_accountTableView->setRole(int(user->role));
    loginBtn()->hide();
    nameLabel()->show();
    nameLabel()->setText(user->nickName);
    // Here any non-zero role counts as painter, while the menu offers upload only for role 1.
    const bool painter = user->role != 0;
    m_generalInfoView->setVisible(!painter);
    m_painterInfoView->setVisible(painter);
    verificationImage()->setVisible(painter);
    m_messageView->show();
    m_messageRedDot->setVisible(LMRConfigManager::sharedInstance()->hasNewMessage());
    m_generalInfoView->setValues({user->guessPass, user->likedNum, user->dailyCount});
    m_painterInfoView->setValues({user->guessPass, user->likedNum, user->originalNum, user->dailyCount});

    // An avatar image already cached in the record is shown directly, with any pending load
    // cancelled.
    if (!user->avatarImage.isNull()) {
        avatarImage()->cancelImageLoad();
        avatarImage()->setImage(user->avatarImage);
        return;
    }
    avatarImage()->setImageWithURL(
        QUrl(user->avatar), platform::Images::named(QStringLiteral("avatar-default")), {},
        [shown = SignedInRecord::current()](const QImage& image, const platform::ImageLoadError& error,
                                            const QUrl&) {
            if (error || image.isNull()) return;
            shown.change([&image](LMRUserInfoModel& record) { record.avatarImage = image; });
        });
}

void LMRAccountViewController::avatarTap() {
    if (Session::anyoneSignedIn())
        shell::routes::push(this, new LMRUserPreferencesViewController);
    else
        loginTap();
}

void LMRAccountViewController::loginTap() {
    Function::presentLogin(view());
}

void LMRAccountViewController::painterGuessPassTap() {
    shell::routes::push(this, shell::routes::make(shell::routes::GuessLeaderboard{}));
}

void LMRAccountViewController::readerGuessPassTap() {
    // Readers and painters share the same leaderboard.
    painterGuessPassTap();
}

void LMRAccountViewController::painterOriginalTap() {
    shell::routes::push(this, shell::routes::make(shell::routes::MyPaintings{}));
}

void LMRAccountViewController::painterDailyTap() {
    const LMRUserInfoModelPtr user = Session::currentUser();
    // Without a record, the route is given user id 0.
    shell::routes::push(
        this, shell::routes::make(shell::routes::UserDailyPosts{user ? user->uid : core::UserId(0)}));
}

void LMRAccountViewController::readerDailyTap() {
    // Readers and painters share the same daily-posts screen.
    painterDailyTap();
}

void LMRAccountViewController::messageTap() {
    shell::routes::push(this, new LMRMessageViewController);
    // The new-message flag is cleared after the push. The red dot reads this flag on the next
    // showSignedIn.
    LMRConfigManager::sharedInstance()->setHasNewMessage(false);
}
