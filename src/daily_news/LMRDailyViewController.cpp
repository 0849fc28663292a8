/*
 * The root screen of the community tab. Its three full-size pages are stacked in one view, and the
 * title switch shows one of them: a paintings feed hosted as a child screen, the everyday daily
 * list, and three leaderboard lists of which one shows at a time. viewDidLoad builds everything,
 * shows each page's cache and asks for the first pages. viewWillAppear and each switch reload the
 * visible page from its cache key, so changes other screens wrote show up. The navigation bar
 * opens tags, the leaderboard, and posting, which may mean sign-in, applying to paint, or the
 * photo library.
 */
#include "LMRDailyViewController.h"

#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/services/Services.h"
#include "platform/ui/NavigationController.h"
#include "shell/CachedPage.h"
#include "shell/Function.h"
#include "shell/FunctionLogin.h"
#include "shell/Palette.h"
#include "shell/Routes.h"
#include "shell/UiKit.h"
#include "shell/ViewCategories.h"

namespace {
constexpr int kPeriodBarHeight = 44;

// A plain page in the list background colour; the three pages are made with it and then laid over
// one another.
platform::View* page(QWidget* parent) {
    auto* view = new platform::View(parent);
    view->setBackgroundColor(palette::ListBackground);
    return view;
}

platform::Button* barButton(const QString& title) {
    platform::Button* button =
        shell::button({.title = title, .titleColour = palette::Theme, .size = palette::TextSize::Headline});
    button->resize(36, 30);
    return button;
}
} // namespace

LMRDailyViewController::LMRDailyViewController(QObject* parent) : platform::ViewController(parent) {}

LMRDailyViewController::~LMRDailyViewController() = default;

QList<LMRDailyLeaderboardCollectionView*> LMRDailyViewController::dailyLeaderboardCollectionArray() const {
    // The order day, week, month is the order visiblePeriodList checks.
    return {m_day, m_week, m_month};
}

QList<platform::Button*> LMRDailyViewController::titleButtons() const {
    // The order matches the tags 0, 1, 2 that titleBtnTap uses as indexes into this list.
    return {m_upWallBtn, m_allBtn, m_leaderboardTitleBtn};
}

void LMRDailyViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    QWidget* root = view();

    m_wallView = page(root);
    m_painting = shell::routes::make(shell::routes::PaintingsList{});
    // Adding the child, moving its view into the wall page and then calling
    // didMoveToParentViewController gives the feed the usual child screen lifecycle inside this
    // one.
    addChildViewController(m_painting);
    m_painting->view()->setParent(m_wallView);
    m_painting->view()->show();
    m_painting->didMoveToParentViewController(this);

    m_allView = page(root);
    m_dailyCollectionViewRC = new LMRDailyAllCollectionView(m_allView);

    m_leardboardView = page(root);
    m_day = new LMRDailyLeaderboardCollectionView(m_leardboardView);
    m_week = new LMRDailyLeaderboardCollectionView(m_leardboardView);
    m_month = new LMRDailyLeaderboardCollectionView(m_leardboardView);
    m_week->setHidden(true);
    m_month->setHidden(true);
    struct Period {
        QPointer<platform::Button>* button;
        const char16_t* title;
        int tag;
    };
    // Each period button writes itself into its member through the pointer and sends its tag, 20
    // to 22, to leaderTypeBtnTap.
    for (const Period& p : {Period{&m_dayBtn, u"日榜", kDayTag}, Period{&m_weekBtn, u"周榜", kWeekTag},
                            Period{&m_monthBtn, u"月榜", kMonthTag}}) {
        auto* button = new platform::Button(m_leardboardView);
        button->setTitle(QString::fromUtf16(p.title));
        button->setFont(palette::systemFont(palette::TextSize::Body));
        button->setTitleColor(palette::Muted);
        button->setBackgroundColor(Qt::white);
        button->setCornerRadius(4);
        connect(button, &platform::Button::clicked, this, [this, tag = p.tag] { leaderTypeBtnTap(tag); });
        *p.button = button;
    }
    // The day button starts in its period colour, matching the day list, which is the only period
    // list left visible.
    m_dayBtn->setTitleColor(palette::PeriodDay);
    m_allView->setHidden(true);
    m_leardboardView->setHidden(true);

    // 1-3: every page shows its cache.
    showPaintingsCache();
    // Only the everyday list and the day list read a cache here; the week and month lists read
    // theirs when their period is first chosen.
    m_dailyCollectionViewRC->fetchPageDataByCache(QString::fromLatin1(LMRConstant::KeyDailyAllRCList));
    m_day->fetchPageDataByCache(QString::fromLatin1(LMRConstant::KeyDailyDayLearboardList));
    // 4-5: the first pages; the week and month lists keep type 0 until a
    // period is chosen, so their periods travel as arguments.
    m_dailyCollectionViewRC->loadPage(0, false);
    // The day list is the only period list given its type now, because it is the one shown first.
    m_day->setType(1);
    m_day->loadPage(1, false);
    m_week->loadPage(2, false);
    m_month->loadPage(3, false);

    // 6: the title switch.
    auto* titles = new QWidget;
    titles->resize(230, 44);
    struct Title {
        QPointer<platform::Button>* button;
        const char16_t* text;
        int x;
        int tag;
    };
    for (const Title& t : {Title{&m_upWallBtn, u"画作", 0, 0}, Title{&m_allBtn, u"日常", 80, 1},
                           Title{&m_leaderboardTitleBtn, u"排行榜", 160, 2}}) {
        auto* button = new platform::Button(titles);
        button->setGeometry(t.x, 9, 70, 26);
        button->setTitle(QString::fromUtf16(t.text));
        button->setFont(palette::systemFont(palette::TextSize::Body));
        // Only "画作", tag 0, starts in the theme colour, matching the wall page as the one page not
        // hidden.
        button->setTitleColor(t.tag == 0 ? palette::Theme : palette::Muted);
        connect(button, &platform::Button::clicked, this, [this, tag = t.tag] { titleBtnTap(tag); });
        *t.button = button;
    }
    navigationItem()->setTitleView(titles);

    auto* tagBtn = barButton(QStringLiteral("#"));
    connect(tagBtn, &platform::Button::clicked, this, &LMRDailyViewController::tagTap);
    navigationItem()->setLeftBarButtonItem(new platform::BarButtonItem(tagBtn));
    m_addBtn = barButton(QStringLiteral("＋"));
    connect(m_addBtn, &platform::Button::clicked, this, &LMRDailyViewController::addBtnTap);
    auto* leaderboardBtn = barButton(QStringLiteral("榜"));
    connect(leaderboardBtn, &platform::Button::clicked, this, &LMRDailyViewController::leaderboardTap);
    navigationItem()->setRightBarButtonItems(
        {new platform::BarButtonItem(m_addBtn), new platform::BarButtonItem(leaderboardBtn)});

    // 7.
    m_dailyCollectionViewRC->setType(0);
}

void LMRDailyViewController::viewDidLayoutSubviews() {
    platform::ViewController::viewDidLayoutSubviews();
    const QRect r = view()->rect();
    for (platform::View* p : {m_wallView.data(), m_allView.data(), m_leardboardView.data()})
        if (p) p->setGeometry(r);
    if (m_painting && m_painting->isViewLoaded()) m_painting->view()->setGeometry(QRect(QPoint(), r.size()));
    if (m_dailyCollectionViewRC) m_dailyCollectionViewRC->setGeometry(QRect(QPoint(), r.size()));
    for (LMRDailyLeaderboardCollectionView* list : dailyLeaderboardCollectionArray())
        if (list) list->setGeometry(QRect(QPoint(), r.size()));
    // Three buttons share the width less 40 points of margin. Example: at 375 wide each button is
    // 111, placed at x 10, 131 and 252, 30 high at y 8.
    const int w = (r.width() - 40) / 3;
    int x = 10;
    for (platform::Button* b : {m_dayBtn.data(), m_weekBtn.data(), m_monthBtn.data()}) {
        if (!b) continue;
        b->setGeometry(x, 8, w, kPeriodBarHeight - 14);
        // The lists are made before the buttons' positions are set, so the buttons are raised to
        // stay above them.
        b->raise();
        x += w + 10;
    }
}

void LMRDailyViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
    // Before viewDidLoad there are no pages. After it, exactly one page is meant to be visible,
    // and the checks follow the wall, everyday, leaderboard order.
    if (!m_wallView) return;
    if (!m_wallView->isHidden())
        showPaintingsCache();
    else if (!m_allView->isHidden())
        m_dailyCollectionViewRC->fetchPageDataByCache(QString::fromLatin1(LMRConstant::KeyDailyAllRCList));
    else
        showVisiblePeriodCache();
}

void LMRDailyViewController::showPaintingsCache() {
    // The feed is made through the routes by name, so its cache can only be reached when that
    // screen is a shell::CachedPage; otherwise nothing is shown again.
    if (auto* page = dynamic_cast<shell::CachedPage*>(m_painting.data())) page->fetchPageDataByCache();
}

LMRDailyLeaderboardCollectionView* LMRDailyViewController::visiblePeriodList() const {
    if (!m_day->isHidden()) return m_day;
    if (!m_week->isHidden()) return m_week;
    return m_month;
}

QString LMRDailyViewController::keyOf(const LMRDailyLeaderboardCollectionView* list) const {
    using namespace LMRConstant;
    // Any list that is neither day nor week, a null one included, gets the month key.
    if (list == m_day) return QString::fromLatin1(KeyDailyDayLearboardList);
    if (list == m_week) return QString::fromLatin1(KeyDailyWeekLearboardList);
    return QString::fromLatin1(KeyDailyMonthLearboardList);
}

void LMRDailyViewController::showVisiblePeriodCache() {
    LMRDailyLeaderboardCollectionView* list = visiblePeriodList();
    list->fetchPageDataByCache(keyOf(list));
}

void LMRDailyViewController::titleBtnTap(int tag) {
    for (platform::Button* b : titleButtons())
        b->setTitleColor(palette::Muted);
    // The bounds check keeps a stray tag from indexing the list. Such a tag mutes all three
    // buttons and changes no page.
    if (tag >= 0 && tag < 3) titleButtons().at(tag)->setTitleColor(palette::Theme);
    switch (tag) {
    case 0:
        m_wallView->setHidden(false);
        m_allView->setHidden(true);
        m_leardboardView->setHidden(true);
        showPaintingsCache();
        break;
    case 1:
        m_allView->setHidden(false);
        m_wallView->setHidden(true);
        m_leardboardView->setHidden(true);
        m_dailyCollectionViewRC->fetchPageDataByCache(QString::fromLatin1(LMRConstant::KeyDailyAllRCList));
        break;
    case 2:
        m_leardboardView->setHidden(false);
        m_wallView->setHidden(true);
        m_allView->setHidden(true);
        showVisiblePeriodCache();
        break;
    default:
        break;
    }
}

void LMRDailyViewController::leaderTypeBtnTap(int tag) {
    for (LMRDailyLeaderboardCollectionView* list : dailyLeaderboardCollectionArray()) {
        list->setHidden(true);
        // Every period list gets the chosen period's type, tag − 19. Example: 21, the week button,
        // gives type 2 to all three lists.
        list->setType(tag - 19);
    }
    for (platform::Button* b : {m_dayBtn.data(), m_weekBtn.data(), m_monthBtn.data()})
        b->setTitleColor(palette::Muted);
    LMRDailyLeaderboardCollectionView* shown = nullptr;
    switch (tag) {
    case kDayTag:
        m_dayBtn->setTitleColor(palette::PeriodDay);
        shown = m_day;
        break;
    case kWeekTag:
        m_weekBtn->setTitleColor(palette::PeriodWeek);
        shown = m_week;
        break;
    case kMonthTag:
        m_monthBtn->setTitleColor(palette::PeriodMonth);
        shown = m_month;
        break;
    default:
        return;
    }
    shown->setHidden(false);
    // Only the list just shown reloads, from its own cache key.
    shown->fetchPageDataByCache(keyOf(shown));
}

void LMRDailyViewController::push(platform::ViewController* screen) {
    shell::routes::push(this, screen);
}

void LMRDailyViewController::tagTap() {
    push(shell::routes::make(shell::routes::PaintingTags{}));
}

void LMRDailyViewController::leaderboardTap() {
    push(shell::routes::make(shell::routes::PaintingLeaderboard{}));
}

void LMRDailyViewController::addBtnTap() {
    // Nothing is posted without a signed-in user; the login screen is presented instead.
    if (!Session::anyoneSignedIn()) return presentLoginViewController(this);
    const LMRUserInfoModelPtr user = Session::currentUser();
    // On the paintings page, a user with no record or with role 0 is sent to the screen for
    // applying to paint instead of the picker.
    if (!m_wallView->isHidden() && (!user || user->role == 0))
        return push(shell::routes::make(shell::routes::ApplyPainting{}));
    using platform::ImagePickerController;
    auto* picker = ImagePickerController::fromPhotoLibrary(
        this, [this](ImagePickerController* p, const platform::PickedMedia& media) {
            imagePickerControllerDidFinishPicking(p, media);
        });
    picker->present(view());
}

void LMRDailyViewController::imagePickerControllerDidFinishPicking(platform::ImagePickerController* picker,
                                                                   const platform::PickedMedia& media) {
    if (media.mediaType != platform::MediaType::Image) return; // the picker stays open
    // The library hands pictures over upright already; redrawn from Up they stay as they are.
    const QByteArray jpeg = platform::Images::jpeg(
        FixOrientation::fixOrientation(media.originalImage, ImageOrientation::Up), 100);
    if (picker) picker->dismiss();
    // On the paintings page the bytes go to the painting upload screen whether or not they are
    // empty.
    if (!m_wallView->isHidden()) return push(shell::routes::make(shell::routes::UploadPainting{jpeg}));
    // Elsewhere an empty JPEG stops here; otherwise the daily upload screen opens with the picture
    // and no text.
    if (jpeg.isEmpty()) return;
    push(shell::routes::make(shell::routes::DailyUpload{jpeg, std::nullopt}));
}
