/*
 * Builds and drives the header of an activity's detail list and the screen that shows an
 * activity's prize and rule HTML. setActivityInfoModel fills the cover, prize text, status strip
 * and winner boxes from the model, then calls layoutViews, which derives every frame from the
 * current width; resizeEvent runs it again. A tap on the strip or the cover goes to statusViewTap,
 * which, by the activity's status and type, pushes the quiz screen, opens the photo library and
 * hands the chosen picture to picked, or pushes a web page whose address pageAddress builds. The
 * rules screen makes its web view in viewDidLoad, refits it on layout and turns off the status
 * bar's network indicator when leaving.
 */
#include "LMRGameHeaderCollectionRV.h"

#include "LMRGameGuessViewController.h"
#include "core/Coerce.h"
#include "core/LMRConfigManager.h"
#include "core/RequestLayer.h"
#include "core/Session.h"
#include "platform/base/DeviceIdentifier.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/web/WebView.h"
#include "shell/Function.h"
#include "shell/FunctionLogin.h"
#include "shell/LMRWebViewController.h"
#include "shell/Palette.h"
#include "shell/Routes.h"
#include "shell/ViewCategories.h"

#include <QResizeEvent>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace {

constexpr int kHeaderAvatarSize = 46;
constexpr int kStatusHeight = 44;

const QString kOverIcon = QStringLiteral("game-over-icon");
const QString kComingIcon = QStringLiteral("game-coming-icon");
const QString kRunningIcon = QStringLiteral("game-running-icon");

// Returns null when the view has no owning controller or that controller has no navigation
// controller; every caller then stops without acting.
platform::NavigationController* navigationOf(const QWidget* view) {
    platform::ViewController* owner = Function::viewController(view);
    return owner ? owner->navigationController() : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------
// Header

LMRGameHeaderCollectionRV::LMRGameHeaderCollectionRV(QWidget* parent)
    : platform::CollectionReusableView(parent), m_coverImage(new platform::ImageView(this)),
      m_notifyTextView(new platform::TextView(this)), m_statusView(new platform::View(this)),
      m_statusIcon(new platform::ImageView(m_statusView)), m_statusLabel(new platform::Label(m_statusView)),
      m_leaderView(new platform::View(this)), m_leaderboardView(new platform::View(m_leaderView)),
      m_noLeaderboardView(new platform::View(m_leaderView)) {
    // Fills the background white so that nothing behind the reusable header shows through its
    // gaps.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_coverImage->setContentMode(platform::ImageView::ContentMode::AspectFill);
    m_coverImage->setBackgroundColor(palette::SearchField);
    m_notifyTextView->setEditable(false);
    m_notifyTextView->setContentInset(QMargins(-4, -8, 0, 0));
    m_notifyTextView->setTextColor(palette::TextMedium);
    m_notifyTextView->setFont(palette::systemFont(palette::TextSize::Body));

    m_statusView->setBackgroundColor(palette::ListBackground);
    m_statusIcon->setContentMode(platform::ImageView::ContentMode::AspectFit);
    m_statusIcon->setImage(platform::Images::named(kRunningIcon));
    m_statusLabel->setFont(palette::boldSystemFont(palette::TextSize::Subhead));
    m_statusLabel->setTextColor(palette::ActivityRunning);

    // layoutViews finds the title and the empty-state label again by these object names, so the
    // names here and there must match.
    auto* title = new platform::Label(QStringLiteral("获奖名单"), m_leaderView);
    title->setObjectName(QStringLiteral("leaderTitle"));
    title->setFont(palette::boldSystemFont(palette::TextSize::Body));
    title->setTextColor(palette::TextDark);
    auto* none = new platform::Label(QStringLiteral("暂无获奖名单"), m_noLeaderboardView);
    none->setObjectName(QStringLiteral("noLeaderLabel"));
    none->setTextColor(palette::Muted);
    none->setAlignment(Qt::AlignCenter);
    // All five winner boxes are made once and start hidden; setActivityInfoModel shows only as
    // many as there are winners.
    for (int i = 0; i < kWinnerCount; ++i) {
        auto* box = new platform::View(m_leaderboardView);
        auto* avatar = new platform::ImageView(box);
        avatar->setContentMode(platform::ImageView::ContentMode::AspectFill);
        avatar->setCornerRadius(kHeaderAvatarSize / 2.0); // round pictures
        avatar->setBackgroundColor(palette::Placeholder);
        auto* name = new platform::Label(box);
        name->setAlignment(Qt::AlignCenter);
        name->setFont(palette::systemFont(palette::TextSize::Caption));
        name->setTextColor(palette::TextMedium);
        box->hide();
        m_avatarViews[i] = box;
        m_avatars[i] = avatar;
        m_nickNames[i] = name;
    }

    // The strip and the cover each get their own recognizer, and both lead to statusViewTap.
    for (QWidget* target : {static_cast<QWidget*>(m_statusView), static_cast<QWidget*>(m_coverImage)}) {
        auto* tap =
            new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { statusViewTap(); });
        tap->addToView(target);
    }
    // Frames are set once here from the screen width, because width() is still 0 before the first
    // resize.
    layoutViews();
}

// Example: type 2 gives 开始答题, while type 0 or 6 gives an empty string, which leaves the strip
// label blank for a running activity.
QString LMRGameHeaderCollectionRV::buttonText(qint64 type) {
    switch (type) {
    case 1:
        return QStringLiteral("点击参加");
    case 2:
        return QStringLiteral("开始答题");
    case 3:
        return QStringLiteral("送祝福中");
    case 4:
        return QStringLiteral("发布日常");
    case 5:
        return QStringLiteral("查看排行");
    default:
        return {};
    }
}

void LMRGameHeaderCollectionRV::setActivityInfoModel(const game::LMRActivityInfoModelPtr& activity) {
    m_activity = activity;
    // A null model is still stored, so statusViewTap then ignores taps, but the views keep showing
    // the previous activity.
    if (!activity) return;
    m_coverImage->setImageWithURL(QUrl(activity->coverImage));
    m_notifyTextView->setText(activity->prize);
    // The type's button text is the default; the branches below replace it for status 0 and status
    // 2, and any other status keeps it with the running colour.
    m_statusLabel->setText(buttonText(activity->type));
    if (activity->status == 0) {
        m_statusIcon->setImage(platform::Images::named(kOverIcon));
        m_statusLabel->setText(QStringLiteral("已结束"));
        m_statusLabel->setTextColor(palette::ActivityEnded);
    } else if (activity->status == 2) {
        m_statusIcon->setImage(platform::Images::named(kComingIcon));
        m_statusLabel->setText(QStringLiteral("即将开始"));
        m_statusLabel->setTextColor(palette::ActivityComing);
    } else {
        m_statusIcon->setImage(platform::Images::named(kRunningIcon));
        m_statusLabel->setTextColor(palette::ActivityRunning);
    }

    const auto& winners = activity->prizeUser;
    m_leaderboardView->setVisible(!winners.isEmpty());
    m_noLeaderboardView->setVisible(winners.isEmpty());
    // Containers past the winners shown are hidden: the header is filled
    // again when the winners list arrives, and may get fewer than before.
    for (int i = 0; i < kWinnerCount; ++i) {
        // Example: with 3 winners, boxes 0 to 2 are filled and shown, and boxes 3 and 4 are
        // hidden.
        const auto winner = i < winners.size() ? winners.at(i) : nullptr;
        m_avatarViews[i]->setVisible(bool(winner));
        if (!winner) continue;
        m_avatars[i]->setImageWithURL(QUrl(winner->avatar));
        m_nickNames[i]->setText(winner->nickName);
    }

    // Only type 1 shows the leader strip; for other types its height and top gap drop to 0, so
    // layoutViews gives it an empty frame below the text view.
    const bool strip = activity->type == 1;
    m_leaderHeight = strip ? kLeaderViewHeight : 0;
    m_leaderTop = strip ? kLeaderViewTop : 0;
    m_leaderView->setVisible(strip);
    layoutViews();
}

void LMRGameHeaderCollectionRV::resizeEvent(QResizeEvent* event) {
    platform::CollectionReusableView::resizeEvent(event);
    layoutViews();
}

void LMRGameHeaderCollectionRV::layoutViews() {
    // Falls back to the screen width before the view has a size. Example: w = 375 gives a cover
    // 187 high, the strip at y 187 and the text view at y 241.
    const int w = width() > 0 ? width() : platform::Screen::width();
    const int cover = w / 2;
    m_coverImage->setGeometry(0, 0, w, cover);
    m_statusView->setGeometry(0, cover, w, kStatusHeight);
    m_statusIcon->setGeometry(15, (kStatusHeight - 20) / 2, 20, 20);
    m_statusLabel->setGeometry(43, 0, w - 58, kStatusHeight);
    m_notifyTextView->setGeometry(15, cover + kStatusHeight + 10, w - 30, 60);
    // geometry().bottom() is top + height - 1, hence the +1: with the text view at y 241 and 60
    // high, this gives 301, plus the top gap of 12 for type 1, so 313.
    const int leaderY = m_notifyTextView->geometry().bottom() + 1 + m_leaderTop;
    m_leaderView->setGeometry(0, leaderY, w, m_leaderHeight);
    if (auto* title = m_leaderView->findChild<platform::Label*>(QStringLiteral("leaderTitle")))
        title->setGeometry(15, 0, w - 30, 24);
    // The board and its empty state share the area below the 24-pt title; setActivityInfoModel
    // keeps exactly one of them visible.
    m_leaderboardView->setGeometry(0, 24, w, kLeaderViewHeight - 24);
    m_noLeaderboardView->setGeometry(0, 24, w, kLeaderViewHeight - 24);
    if (auto* none = m_noLeaderboardView->findChild<platform::Label*>(QStringLiteral("noLeaderLabel")))
        none->setGeometry(0, 0, w, kLeaderViewHeight - 24);
    // Five equal slots span the width less 10 on each side. Example: w = 375 gives slots 71 wide
    // at x 10, 81, 152, 223 and 294, with the 46-pt avatar centred at x 12 inside each.
    const int slot = (w - 20) / kWinnerCount;
    for (int i = 0; i < kWinnerCount; ++i) {
        m_avatarViews[i]->setGeometry(10 + i * slot, 4, slot, kLeaderViewHeight - 28);
        m_avatars[i]->setGeometry((slot - kHeaderAvatarSize) / 2, 0, kHeaderAvatarSize, kHeaderAvatarSize);
        m_nickNames[i]->setGeometry(0, kHeaderAvatarSize + 4, slot, 20);
    }
}

QString LMRGameHeaderCollectionRV::pageAddress(const QString& attr) {
    // An empty attr is returned as it is instead of becoming an address made only of a query.
    if (attr.isEmpty()) return attr;
    QUrl url(attr);
    QUrlQuery query(url);
    // Each value percent-encoded in full: a key holding "+" or "/" arrives as it is.
    const auto add = [&query](const QString& key, const QString& value) {
        query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    // The access and device keys are added only for the service's own hosts, while os is added to
    // every address. addQueryItem appends, so an attr that already holds one of these keys ends up
    // with it twice.
    if (requests::isServiceAddress(url)) {
        add(QStringLiteral("ak"), Session::currentAccessKey());
        add(QStringLiteral("dk"), platform::DeviceIdentifier::value());
    }
    add(QStringLiteral("os"), QStringLiteral("iosapp"));
    url.setQuery(query);
    // FullyEncoded keeps the percent-encoding done above in the returned string.
    return url.toString(QUrl::FullyEncoded);
}

void LMRGameHeaderCollectionRV::statusViewTap() {
    // A missing model or status 2 ignores the tap; an ended activity, with status 0, still acts.
    if (!m_activity || m_activity->status == 2) return;
    if (!Session::anyoneSignedIn()) {
        // When nobody is signed in, the login screen is shown and this tap does nothing more.
        presentLoginViewController(this);
        return;
    }
    platform::NavigationController* nav = navigationOf(this);
    if (m_activity->type == 2) {
        if (!nav) return;
        auto* quiz = new LMRGameGuessViewController;
        quiz->setAid(m_activity->aid);
        quiz->setId(coerce::toInt(m_activity->attr));
        nav->pushViewController(quiz, true);
        return;
    }
    if (m_activity->type == 4) {
        platform::ViewController* owner = Function::viewController(this);
        if (!owner) return;
        using platform::ImagePickerController;
        // Guarded because the header may be deleted while the picker is open; the callback then
        // does nothing.
        QPointer<LMRGameHeaderCollectionRV> self = this;
        auto* picker = ImagePickerController::fromPhotoLibrary(
            owner, [self](ImagePickerController* p, const platform::PickedMedia& media) {
                if (self) self->picked(p, media);
            });
        picker->present(owner->view());
        return;
    }
    // Every other type, including 1, 3, 5 and unknown ones, opens attr as a web page, with keys
    // added by pageAddress.
    if (!nav) return;
    auto* page = new LMRWebViewController;
    page->setRequestURL(pageAddress(m_activity->attr));
    page->setActivityInfoModel(m_activity->activityInfo());
    nav->pushViewController(page, true);
}

void LMRGameHeaderCollectionRV::picked(platform::ImagePickerController* picker,
                                       const platform::PickedMedia& media) {
    if (media.mediaType != platform::MediaType::Image) return; // the picker stays open
    // The library hands pictures over upright already; redrawn from Up they stay as they are.
    const QByteArray jpeg = platform::Images::jpeg(
        FixOrientation::fixOrientation(media.originalImage, ImageOrientation::Up), 100);
    // Dismissed only after the JPEG is made, since media.originalImage is read first.
    if (picker) picker->dismiss();
    platform::NavigationController* nav = navigationOf(this);
    // An empty JPEG, a missing navigation controller or a model cleared while the picker was open
    // drops the picture without notice.
    if (jpeg.isEmpty() || !nav || !m_activity) return;
    // attr travels with the picture to the daily upload route.
    nav->pushViewController(shell::routes::make(shell::routes::DailyUpload{jpeg, m_activity->attr}), true);
}

// ---------------------------------------------------------------------------
// Rules

namespace {
// Padding in CSS pixels that the injected script gives the rules page on every side.
constexpr int kRuleInset = 8;
}

LMRGameRuleViewController::LMRGameRuleViewController(QObject* parent) : platform::ViewController(parent) {}

platform::ViewController* LMRGameRuleViewController::makeFromArgs(const QVariantMap& args) {
    auto* rules = new LMRGameRuleViewController;
    rules->setRuleContent(coerce::toString(args.value(QStringLiteral("ruleContent"))));
    return rules;
}

void LMRGameRuleViewController::viewDidLoad() {
    setTitle(QStringLiteral("奖品及规则"));
    auto* web = new platform::WebView(view());
    m_webView = web;
    // The status bar's network indicator follows the page load, and viewWillDisappear also turns
    // it off in case a load is still running when the screen leaves.
    connect(web, &platform::WebView::loadStarted, this,
            [] { platform::StatusBar::shared().setNetworkActivityIndicatorVisible(true); });
    connect(web, &platform::WebView::loadFinished, this,
            [] { platform::StatusBar::shared().setNetworkActivityIndicatorVisible(false); });
    // The page fills the screen; its content is inset by 8 pt on every side
    // inside the scrolling area, so it scrolls under the edges.
    web->setGeometry(view()->rect());
    // Runs at DocumentReady in the application's isolated world and on the main frame only, so the
    // page's own scripts do not see it; it is inserted before loadHtml so that it applies to this
    // load.
    QWebEngineScript inset;
    inset.setName(QStringLiteral("content-inset"));
    inset.setInjectionPoint(QWebEngineScript::DocumentReady);
    inset.setWorldId(QWebEngineScript::ApplicationWorld);
    inset.setRunsOnSubFrames(false);
    inset.setSourceCode(QStringLiteral("document.documentElement.style.padding = '%1px';").arg(kRuleInset));
    web->engineView()->page()->scripts().insert(inset);
    web->show();
    // No base URL: the HTML stands alone.
    web->loadHtml(m_ruleContent, QUrl());
}

void LMRGameRuleViewController::viewDidLayoutSubviews() {
    // Keeps the web view filling the view after a resize; the check covers calls made before
    // viewDidLoad has created it.
    if (m_webView) m_webView->setGeometry(view()->rect());
}

void LMRGameRuleViewController::viewWillDisappear(bool animated) {
    Q_UNUSED(animated)
    platform::StatusBar::shared().setNetworkActivityIndicatorVisible(false);
}
