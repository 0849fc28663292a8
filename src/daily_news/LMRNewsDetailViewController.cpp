/*
 * Shows one news article as a bundled HTML template filled in by script, with a parallax cover, a
 * date and category strip, fading round back and share buttons, and a comment bar laid over the
 * page. viewDidLoad builds the views and the bar, then shows a cached article or fetches one;
 * showArticle stores the model, and loadViewData loads the template, whose finished load injects
 * the article once per load. Scroll offsets from the web view feed the pure rules coverFor and
 * fadeFor, which place the overlays and fade the buttons. Fetched articles go into one cached map
 * keyed by article id, and a sent comment reloads the page and tells a listener found through the
 * routes.
 */
#include "LMRNewsDetailViewController.h"

#include "DailyRequests.h"
#include "core/CacheManager.h"
#include "core/LMRConstant.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/Function.h"
#include "shell/LMRAnalysisWebView.h"
#include "shell/LMRSharedView.h"
#include "shell/LMRWebViewController.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

#include <QChildEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <cmath>
#include <optional>

namespace {
QString detailKey() {
    return QString::fromLatin1(LMRConstant::KeyNewsDetail);
}

// The cached article of `pid`; nothing when the entry is missing or is not an
// article (it is then fetched again).
LMRNewsDetailModelPtr cachedArticle(const core::ArticleId& pid) {
    // An absent cache entry reads as an empty map, so a first run finds no article and fetches
    // one.
    const QVariantMap all = CacheManager::objectValueForKey(detailKey()).toMap();
    return platform::recordFrom<LMRNewsDetailModel>(all.value(pid.toString()));
}

void cacheArticle(const LMRNewsDetailModelPtr& model) {
    // Read again: another article screen may have added one meanwhile.
    QVariantMap all = CacheManager::objectValueForKey(detailKey()).toMap();
    // Inserting under an existing id replaces that entry, so an article fetched again overwrites
    // rather than duplicates.
    all.insert(model->pid.toString(), QVariant::fromValue<platform::CodablePtr>(model));
    CacheManager::saveObjectValue(all, detailKey());
}

// Taps on the article page. The web engine takes the page's clicks in widgets
// of its own, made when it needs them, and passes none of them up; this
// watches them (and their later siblings) without taking anything away from
// the page, so links and selection work as before.
class PageTapWatcher : public QObject {
public:
    // Parented to the page, the watcher is deleted along with it; watching starts on the page and
    // on every widget already inside it.
    PageTapWatcher(QWidget* page, std::function<void()> tapped) : QObject(page), m_tapped(std::move(tapped)) {
        watch(page);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ChildAdded:
            // Widgets the engine makes later get the filter, along with whatever they already
            // contain.
            if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
            break;
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            // The press point is kept in global coordinates because the press and the release may
            // be seen by different watched widgets, whose local coordinates differ.
            if (e->button() == Qt::LeftButton) m_pressAt = e->globalPosition();
            break;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(event);
            // An unpropagated release may pass through several watched widgets; clearing the press
            // on the first one lets only one of them count a tap.
            if (e->button() != Qt::LeftButton || !m_pressAt) break;
            const QPointF moved = e->globalPosition() - *m_pressAt;
            m_pressAt.reset();
            // A press at (100,200) and a release at (106,208) are 10 px apart and count as a tap;
            // a release at (107,208) is about 10.6 px away and counts as a drag.
            if (std::hypot(moved.x(), moved.y()) <= kTapSlop && m_tapped) m_tapped();
            break;
        }
        default:
            break;
        }
        // The base filter returns false, so every event still goes on to the page.
        return QObject::eventFilter(watched, event);
    }

private:
    static constexpr qreal kTapSlop = 10;

    void watch(QWidget* widget) {
        widget->installEventFilter(this);
        for (QWidget* child : widget->findChildren<QWidget*>())
            child->installEventFilter(this);
    }

    std::function<void()> m_tapped;
    std::optional<QPointF> m_pressAt;
};
} // namespace

LMRNewsDetailViewController::LMRNewsDetailViewController(QObject* parent) : platform::ViewController(parent) {
    // The bottom bar is hidden while this screen is on the navigation stack.
    setHidesBottomBarWhenPushed(true);
}

LMRNewsDetailViewController::~LMRNewsDetailViewController() {
    // Its article will not be answered to this screen: the indicator goes with it.
    if (m_fetching) platform::StatusBar::shared().setNetworkActivityIndicatorVisible(false);
}

// ---------------------------------------------------------------------------
// Pure rules

QUrl LMRNewsDetailViewController::pageUrl(const QString& id) {
    // The id is percent-encoded, so characters such as & or = in it stay part of its value: id
    // "a&b" gives the query "id=a%26b&from=www".
    QUrl url(QStringLiteral("qrc:///newsdetail/index.html"));
    url.setQuery(QStringLiteral("id=%1&from=www").arg(QString::fromLatin1(QUrl::toPercentEncoding(id))),
                 QUrl::StrictMode);
    return url;
}

QString LMRNewsDetailViewController::showArticleScript(const QString& title, const QString& content) {
    // The JSON writer escapes the quotes, backslashes and control characters in title and content,
    // so both reach the page as one object literal argument.
    const QJsonObject article{{QStringLiteral("title"), title}, {QStringLiteral("content"), content}};
    QString json = QString::fromUtf8(QJsonDocument(article).toJson(QJsonDocument::Compact));
    // Line and paragraph separators are allowed in JSON strings but ended
    // script strings in older engines; written as escapes they mean the same.
    json.replace(QChar(0x2028), QStringLiteral("\\u2028")).replace(QChar(0x2029), QStringLiteral("\\u2029"));
    return QStringLiteral("showArticle(%1)").arg(json);
}

QString LMRNewsDetailViewController::linkColorScript(const QString& color) {
    // Only '#' followed by exactly six uppercase hex digits passes: "#FF0000" gives
    // setlinkcolor('#FF0000'), while "#ff0000" or "#F00" give an empty string and no script is
    // sent.
    static const QRegularExpression form(QStringLiteral("^#[0-9A-F]{6}$"));
    if (!form.match(color).hasMatch()) return {};
    return QStringLiteral("setlinkcolor('%1')").arg(color);
}

bool LMRNewsDetailViewController::mayLoadInPlace(const QUrl& url, platform::WebView::NavigationType type,
                                                 const QUrl& page, bool* open) {
    // open starts false, so callers only see true for a link that belongs on a separate screen.
    if (open) *open = false;
    // Loads not started by a link click, such as the template itself, always proceed in place.
    if (type != platform::WebView::NavigationType::LinkClicked) return true;
    const QString scheme = url.scheme().toLower();
    // Web links never replace the article; open tells the caller to push a web screen for them.
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (open) *open = true;
        return false;
    }
    // A jump to an anchor of the page itself.
    return url.hasFragment() && url.adjusted(QUrl::RemoveFragment) == page.adjusted(QUrl::RemoveFragment);
}

LMRNewsDetailViewController::CoverLayout LMRNewsDetailViewController::coverFor(double y) {
    // Pulled down past the cover's top, the cover fills from y down and grows 1% per pixel beyond:
    // with y = -kCoverHeight - 50 it is kCoverHeight + 50 tall and scaled by 1.5.
    if (y <= -kCoverHeight) return {y, -y, 1 + (-kCoverHeight - y) / 100};
    // The cover's bottom stays at the top of the article while its top moves
    // at an eighth of the page's speed.
    const double c = y + (-kCoverHeight - y) * 0.125;
    return {c, -c, 1};
}

LMRNewsDetailViewController::Fade LMRNewsDetailViewController::fadeFor(double y, double lastOffset,
                                                                       double alpha) {
    // With the last reference offset at 100, a scroll to 111 moves the reference to 111 and hides
    // buttons that are fully shown; a scroll to 105 keeps the reference at 100, so slow scrolling
    // adds up until it passes 10 px.
    if (y > 0 && y > lastOffset + 10) return {y, alpha == 1 ? std::optional<double>(0) : std::nullopt};
    // Scrolling back up by more than 10 px from the reference shows hidden buttons, whatever the
    // offset.
    if (lastOffset > y + 10) return {y, alpha == 0 ? std::optional<double>(1) : std::nullopt};
    return {lastOffset, std::nullopt};
}

// ---------------------------------------------------------------------------
// Loading

void LMRNewsDetailViewController::viewDidLoad() {
    platform::ViewController::viewDidLoad();
    // Autofill with a white window colour paints the root white behind the page and the overlays.
    view()->setAutoFillBackground(true);
    QPalette pal = view()->palette();
    pal.setColor(QPalette::Window, Qt::white);
    view()->setPalette(pal);
    // The views must exist before the comment bar is built, because building the bar runs a layout
    // that needs the web view and reads the bar's position.
    handleView();
    buildCommentBar();

    // Until the article comes, the empty page says why it is empty, and a tap
    // on that line asks again.
    m_failure.watch(m_emptyPage);
    m_failure.keepLine([this] { return !m_detailModel; }, QStringLiteral("点击重新加载"),
                       [this] { fetchArticle(); });
    // A cached article is shown as it is and is not fetched again, since fetchArticle returns once
    // an article is set; m_pid has to be set before the view loads.
    if (const LMRNewsDetailModelPtr cached = cachedArticle(m_pid))
        showArticle(cached);
    else
        fetchArticle();
}

void LMRNewsDetailViewController::fetchArticle() {
    // One request runs at a time and none once an article is shown, so repeated retry taps do not
    // stack.
    if (m_fetching || m_detailModel) return;
    platform::StatusBar::shared().setNetworkActivityIndicatorVisible(true);
    m_fetching = true;
    m_failure.loading();
    QPointer<LMRNewsDetailViewController> self(this);
    // The indicator is hidden on every answer; the busy flag is cleared only if the screen still
    // exists.
    const auto done = [self] {
        platform::StatusBar::shared().setNetworkActivityIndicatorVisible(false);
        if (self) self->m_fetching = false;
    };
    daily::fetchNewsArticle(
        m_pid, this,
        [self, done](const LMRNewsDetailModelPtr& model) {
            // Without a screen left, the fetched article is neither shown nor cached.
            done();
            if (!self) return;
            self->showArticle(model);
            self->m_failure.answered();
            cacheArticle(model);
            if (self->m_analysisWebView) self->m_analysisWebView->setRequestURL(model->sharedURL);
        },
        [self, done](const requests::Error& why) {
            done();
            // The page stays empty and its comment bar disabled; back still works.
            if (self) self->m_failure.failed(why);
        });
}

void LMRNewsDetailViewController::showArticle(const LMRNewsDetailModelPtr& model) {
    m_detailModel = model;
    // The blank page only stands in until an article exists; once hidden it stays hidden.
    if (m_emptyPage) m_emptyPage->hide();
    loadViewData();
    // Comments go only to an article the reader has.
    if (m_thread) m_thread->setItemShown(true);
}

void LMRNewsDetailViewController::handleView() {
    QWidget* root = view();
    m_webView = new platform::WebView(root);
    QWebEngineSettings* settings = m_webView->engineView()->settings();
    // The bundled template may read neither local files nor remote addresses.
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    // Every navigation in the page goes through shouldStartLoad, which decides between loading in
    // place and opening a web screen.
    m_webView->setShouldStartLoad([this](const QUrl& url, platform::WebView::NavigationType type) {
        return shouldStartLoad(url, type);
    });
    connect(m_webView, &platform::WebView::loadFinished, this, [this](bool) { webViewDidFinishLoad(); });
    // Offsets are passed on less kCoverSpace; that shifted frame is the one coverFor, fadeFor and
    // layoutOverlays use.
    connect(m_webView, &platform::WebView::scrollPositionChanged, this,
            [this](const QPointF& p) { scrollViewDidScroll(p.y() - kCoverSpace); });
    // Until the article is shown, a blank page of its own lies over the
    // engine's: the failure line stands on it.
    m_emptyPage = new platform::View(root);
    m_emptyPage->setBackgroundColor(Qt::white);
    // A tap on the article brings back the buttons that faded while reading.
    QPointer<LMRNewsDetailViewController> self(this);
    // The QPointer keeps a tap that arrives after the screen is gone from reaching it.
    new PageTapWatcher(m_webView, [self] {
        if (self) self->tapAction();
    });

    // The cover and the strip lie over the page and let clicks through to it.
    m_topCoverView = new platform::View(root);
    m_topCoverView->setBackgroundColor(Qt::transparent);
    m_topCoverView->setClipsToBounds(true);
    m_topCoverView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_topCover = new platform::ImageView(m_topCoverView);
    m_topCover->setContentMode(platform::ImageView::ContentMode::AspectFill);

    m_stripView = new platform::View(root);
    m_stripView->setBackgroundColor(Qt::transparent);
    m_stripView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_stripImage = new platform::ImageView(m_stripView);
    m_stripImage->setImage(platform::Images::named(QStringLiteral("webview-top-triangle")));
    m_stripImage->setContentMode(platform::ImageView::ContentMode::ScaleToFill);
    m_timeLabel = new platform::Label(m_stripView);
    m_timeLabel->setFont(palette::systemFont(palette::TextSize::Body));
    m_categoryView = new platform::View(m_stripView);
    m_categoryView->setCornerRadius(3);
    m_categoryView->setClipsToBounds(true);
    m_categoryLabel = new platform::Label(m_categoryView);
    m_categoryLabel->setTextColor(Qt::white);
    m_categoryLabel->setAlignment(Qt::AlignCenter);
    m_categoryLabel->setFont(palette::systemFont(palette::TextSize::Caption));

    m_statusBarView = new platform::View(root);
    m_statusBarView->setBackgroundColor(Qt::transparent);

    // Each button is a 34 px circle (radius 17) with its icon centred; the icon ignores the mouse
    // so taps reach the circle's handler.
    const auto roundButton = [root](const char* icon, auto action) {
        auto* v = new platform::View(root);
        v->setCornerRadius(17);
        v->setBackgroundColor(palette::withAlpha(palette::Muted, 0.85));
        auto* image = new platform::ImageView(v);
        image->setImage(platform::Images::named(QString::fromLatin1(icon)));
        image->setContentMode(platform::ImageView::ContentMode::Center);
        image->setGeometry(0, 0, 34, 34);
        image->setAttribute(Qt::WA_TransparentForMouseEvents);
        platform::onTap(v, action);
        return v;
    };
    m_backView = roundButton("newsdetail-back", [this] { backTap(); });
    m_sharedView = roundButton("newsdetail-share", [this] { sharedTap(); });
    // Sharing needs an article, so the share button stays hidden until loadViewData shows one.
    m_sharedView->setVisible(false);

    // The analysis view gets a 1×1 frame at (-1,-1), so it is shown without taking any room on the
    // page.
    m_analysisWebView = new LMRAnalysisWebView(QRect(-1, -1, 1, 1), root);
    m_analysisWebView->show();
    layoutOverlays();
}

void LMRNewsDetailViewController::viewDidLayoutSubviews() {
    // Layout can run before handleView has made the views; nothing is placed until the web view
    // exists.
    if (!m_webView) return;
    const int w = view()->width();
    // The comment bar is placed first because layoutPage sizes the page from its top edge.
    if (m_commentView) m_commentView->layoutInParent();
    layoutPage();
    m_statusBarView->setGeometry(0, 0, w, platform::Screen::kStatusBarHeight);
    m_backView->setGeometry(12, 28, 34, 34);
    m_sharedView->setGeometry(w - 46, 28, 34, 34);
    layoutOverlays();
}

// The web engine has no content inset: the page ends above the bar, which
// sits on the keyboard while it shows.
void LMRNewsDetailViewController::layoutPage() {
    if (!m_webView) return;
    const int barTop = m_commentView ? m_commentView->y() : view()->height();
    // qMax keeps the page height at zero or more if the bar's top reads as negative.
    m_webView->setGeometry(0, 0, view()->width(), qMax(0, barTop));
    if (m_emptyPage) m_emptyPage->setGeometry(m_webView->geometry());
}

void LMRNewsDetailViewController::layoutOverlays() {
    if (!m_topCoverView) return;
    const int w = view()->width();
    const double y = m_offset;
    // Page offsets become view positions by taking the offset away.
    const CoverLayout cover = coverFor(y);
    // A cover whose page top is -200 sits at view y 0 when the page offset is -200.
    m_topCoverView->setGeometry(QRectF(0, cover.top - y, w, cover.height).toRect());
    const double sw = w * cover.scale, sh = kCoverHeight * cover.scale;
    // The scaled cover stays centred and its overflow is clipped by its clipping parent: at scale
    // 1.5 and width 375 it is 562.5 wide, placed at x -93.75.
    m_topCover->setGeometry(QRectF((w - sw) / 2, (kCoverHeight - sh) / 2, sw, sh).toRect());
    // The strip spans page positions -kStripHeight to 0, just above the article, and moves with
    // the page.
    m_stripView->setGeometry(QRectF(0, -kStripHeight - y, w, kStripHeight).toRect());
    m_stripImage->setGeometry(m_stripView->rect());
    m_timeLabel->setGeometry(15, 23, 46, 12);
    m_categoryView->setGeometry(15, 43, 62, 20);
    m_categoryLabel->setGeometry(0, 0, 62, 20);
    // Raising in this order on every pass keeps the strip, status bar, buttons and comment bar
    // stacked above the cover, in that order upward.
    m_stripView->raise();
    m_statusBarView->raise();
    m_backView->raise();
    m_sharedView->raise();
    if (m_commentView) m_commentView->raise();
}

void LMRNewsDetailViewController::loadViewData() {
    if (!m_detailModel || !m_webView) return;
    const LMRNewsDetailModel& a = *m_detailModel;
    m_topCover->setImageWithURL(QUrl(a.coverImage));
    m_timeLabel->setText(Function::formatterTimeMMdd(double(a.time)));
    m_categoryLabel->setText(a.category);
    m_sharedView->setVisible(true);
    // The main colour is taken from the category once; later reloads, such as the one after a sent
    // comment, keep it.
    if (!m_mainColor.isValid()) m_mainColor = Function::newsCategoryViewColor(a.category);
    m_timeLabel->setTextColor(m_mainColor);
    m_categoryView->setBackgroundColor(m_mainColor);
    m_backView->setBackgroundColor(palette::withAlpha(m_mainColor, 0.85));
    m_sharedView->setBackgroundColor(palette::withAlpha(m_mainColor, 0.85));
    m_statusBarView->setBackgroundColor(palette::withAlpha(m_mainColor, 0.55));
    // Clearing the flag lets the next finished load inject the article again, because the template
    // is loaded afresh on each call.
    m_finishLoadPage = false;
    m_webView->loadUrl(pageUrl(m_pid.toString()));
}

void LMRNewsDetailViewController::webViewDidFinishLoad() {
    // Only the first finish after each template load sends the article; further finishes leave the
    // page as it is.
    if (m_finishLoadPage || !m_detailModel) return;
    sendScript(showArticleScript(m_detailModel->title, m_detailModel->content));
    const QString color = linkColorScript(Function::newsCategoryViewColorString(m_detailModel->category));
    // A category colour that fails the form check leaves links in the template's own colour.
    if (!color.isEmpty()) sendScript(color);
    m_finishLoadPage = true;
}

void LMRNewsDetailViewController::sendScript(const QString& script) {
    // Every script sent is kept in m_sentScripts, in the order sent.
    m_sentScripts << script;
    m_webView->evaluateScript(script);
}

bool LMRNewsDetailViewController::shouldStartLoad(const QUrl& url, platform::WebView::NavigationType type) {
    bool open = false;
    // The current page address is what anchor jumps are matched against; with no web view, the
    // empty address matches no link.
    const bool inPlace = mayLoadInPlace(url, type, m_webView ? m_webView->url() : QUrl(), &open);
    // With no navigation controller, a web link is only blocked.
    if (open && navigationController()) {
        auto* web = new LMRWebViewController;
        web->setRequestURL(url.toString());
        navigationController()->pushViewController(web, true);
    }
    return inPlace;
}

// ---------------------------------------------------------------------------
// Scrolling

void LMRNewsDetailViewController::scrollViewDidScroll(double y) {
    m_offset = y;
    if (isViewLoaded()) layoutOverlays();
    const Fade fade = fadeFor(y, m_lastOffset, m_buttonsAlpha);
    // The reference offset moves only when fadeFor says so, keeping the 10 px threshold measured
    // from the last change.
    m_lastOffset = fade.lastOffset;
    if (fade.alpha) animateButtons(*fade.alpha);
}

void LMRNewsDetailViewController::animateButtons(double alpha) {
    // The target alpha is stored before the animation runs, so fadeFor and tapAction see it at
    // once and do not start the same fade again.
    m_buttonsAlpha = alpha;
    QPointer<platform::View> back = m_backView, shared = m_sharedView;
    platform::ViewAnimation::animate(
        kFadeMs,
        [back, shared, alpha] {
            // Either button may be gone by the time the animation runs; the QPointers skip it
            // then.
            if (back) platform::setAlpha(back, alpha);
            if (shared) platform::setAlpha(shared, alpha);
        },
        {}, this);
}

void LMRNewsDetailViewController::tapAction() {
    // A tap only brings back fully hidden buttons; with the buttons shown or half faded it does
    // nothing.
    if (m_buttonsAlpha == 0) animateButtons(1);
}

// ---------------------------------------------------------------------------
// Appearing and leaving

void LMRNewsDetailViewController::viewWillAppear(bool animated) {
    // The navigation bar stays hidden while this screen shows and comes back as it leaves; the
    // comment bar is told of both.
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true, animated);
    if (m_commentView) m_commentView->screenWillAppear();
}

void LMRNewsDetailViewController::viewWillDisappear(bool animated) {
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, animated);
    if (m_commentView) m_commentView->screenWillDisappear();
}

void LMRNewsDetailViewController::backTap() {
    if (auto* nav = navigationController()) nav->popViewController(true);
}

void LMRNewsDetailViewController::sharedTap() {
    if (!m_detailModel) return;
    const LMRNewsDetailModel& a = *m_detailModel;
    // One shared panel is reparented to this view on each share and made to fill it.
    LMRSharedView* panel = LMRSharedView::instanceLMRSharedView();
    panel->setBackgroundColor(Function::sharedBackgroundViewColor(a.category));
    // The first share target gets the title, a space and the article address as its text.
    panel->sinaImageURL(a.coverImage, a.title + QLatin1Char(' ') + a.sharedURL);
    panel->wechatSessionImageURL(a.coverImage, a.sharedURL, a.title, LMRShareTypeWebPage);
    panel->wechatFriendImageURL(a.coverImage, a.sharedURL, a.title, LMRShareTypeWebPage);
    panel->setParent(view());
    panel->setGeometry(view()->rect());
    panel->show();
    panel->raise();
}

// ---------------------------------------------------------------------------
// Comment bar

void LMRNewsDetailViewController::buildCommentBar() {
    // The thread is keyed by the article id, so m_pid must be set before the view loads.
    m_thread = new community::CommentThread(community::threads::newsArticle, this);
    m_thread->setHostView(view());
    m_thread->setItemId(m_pid.toString());

    community::CommentBar::Settings settings;
    settings.photoButton = false;
    settings.sendingTitle = QStringLiteral("发送中...");
    settings.sentTitle = QStringLiteral("发送成功!");
    settings.refusedTitle = QStringLiteral("发送失败!");
    settings.failedTitle = QStringLiteral("请重试!");
    settings.activeSendColor = palette::ArticleSendActive;
    settings.idleSendColor = palette::ArticleSendIdle;
    settings.growsWithText = false;
    settings.tapCover = true; // the page would take the tap
    settings.margin = 10;
    settings.textMargin = 7;
    settings.sendWidth = 60;
    settings.topLineColor = palette::ArticleSendIdle;
    m_commentView = new community::CommentBar(m_thread, settings, view());
    m_commentView->setBackgroundColor(Qt::white);
    m_commentView->textView()->setFont(palette::systemFont(palette::TextSize::Body));
    m_commentView->textView()->setBorder(0, Qt::transparent);
    m_commentView->sendBtn()->setFont(palette::systemFont(palette::TextSize::Caption));
    // The keyboard moves the bar, so the page is resized to end above it again.
    connect(m_commentView, &community::CommentBar::keyboardWillMove, this, [this] { layoutPage(); });
    connect(m_thread, &community::CommentThread::sendAnswered, this,
            [this](const community::CommentSendOutcome& outcome) { commentAnswered(outcome); });
    // One layout pass places the bar and fits the page to it before the bar is shown.
    viewDidLayoutSubviews();
    m_commentView->show();
}

void LMRNewsDetailViewController::sendComment() {
    if (m_commentView) m_commentView->sendComment();
}

void LMRNewsDetailViewController::commentAnswered(const community::CommentSendOutcome& outcome) {
    // A failed send changes nothing; every other outcome marks the change, and only a sent comment
    // also reloads the page.
    if (outcome.kind == community::CommentSendOutcome::Failed) return;
    if (outcome.kind == community::CommentSendOutcome::Sent) loadViewData(); // the page shows it
    markCommentChange();
}

void LMRNewsDetailViewController::markCommentChange() {
    // The nearest work-change listener below this screen in the routes is told; with none found,
    // nothing happens.
    if (auto* centre = shell::routes::below<shell::routes::WorkChangeListener>(this))
        centre->workCommentsChanged();
}
