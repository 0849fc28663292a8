#pragma once

#include "NewsRecords.h"
#include "community/CommentBar.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"
#include "shell/LMRAnalysisWebView.h"
#include "shell/ListHost.h"

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <optional>

// One news article: a cover that stretches when the page is pulled down, the
// date and category strip, the article in the bundled page
// ":/newsdetail/index.html", round back and share buttons that fade while the
// reader scrolls down, and a comment bar. Articles once fetched are kept
// under KeyNewsDetail (id → record) and shown from there on every later visit.
//
// The web engine has no content inset: the page keeps kCoverSpace points free
// at its top, and the cover and strip are laid over it from the page's scroll
// position, as offset y = scroll − kCoverSpace.
class LMRNewsDetailViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr double kCoverSpace = 203;
    static constexpr double kCoverHeight = 223;
    static constexpr double kStripHeight = 75;
    static constexpr int kFadeMs = 500;

    explicit LMRNewsDetailViewController(QObject* parent = nullptr);
    ~LMRNewsDetailViewController() override;

    const core::ArticleId& pid() const { return m_pid; }
    void setPid(const core::ArticleId& pid) { m_pid = pid; }
    // Invalid until set by the caller or taken from the article's category.
    QColor mainColor() const { return m_mainColor; }
    void setMainColor(const QColor& color) { m_mainColor = color; }

    LMRNewsDetailModelPtr detailModel() const { return m_detailModel; }
    platform::WebView* webView() const { return m_webView; }
    LMRAnalysisWebView* analysisWebView() const { return m_analysisWebView; }
    platform::View* backView() const { return m_backView; }
    platform::View* sharedView() const { return m_sharedView; }
    platform::View* statusBarView() const { return m_statusBarView; }
    platform::View* topCoverView() const { return m_topCoverView; }
    platform::ImageView* topCover() const { return m_topCover; }
    platform::View* stripView() const { return m_stripView; }
    platform::Label* timeLabel() const { return m_timeLabel; }
    platform::Label* categoryLabel() const { return m_categoryLabel; }
    platform::View* categoryView() const { return m_categoryView; }
    community::CommentBar* commentView() const { return m_commentView; }
    platform::TextView* commentTextView() const {
        return m_commentView ? m_commentView->textView() : nullptr;
    }
    platform::Button* sendBtn() const { return m_commentView ? m_commentView->sendBtn() : nullptr; }
    bool finishLoadPage() const { return m_finishLoadPage; }
    double lastOffset() const { return m_lastOffset; }
    // The scripts handed to the page so far, in order.
    const QStringList& sentScripts() const { return m_sentScripts; }

    void backTap();
    void sharedTap();
    void tapAction();
    void sendComment();
    // The page's scroll position moved to offset y (scroll − kCoverSpace).
    void scrollViewDidScroll(double y);

    // The page for an article id: the id is a query value, percent-encoded.
    static QUrl pageUrl(const QString& id);
    // "showArticle({...})" with both members written as JSON strings (a
    // missing value as ""), so no text can leave its string.
    static QString showArticleScript(const QString& title, const QString& content);
    // "setlinkcolor('#RRGGBB')"; empty for anything but that form.
    static QString linkColorScript(const QString& color);
    // Whether a navigation the page started may go ahead in place. A clicked
    // web link is opened on a web page screen instead (`open` tells so); a
    // clicked link of another scheme is refused unless it only moves within
    // the page.
    static bool mayLoadInPlace(const QUrl& url, platform::WebView::NavigationType type, const QUrl& page,
                               bool* open = nullptr);

    // Where the cover stands, in page offsets, for offset y; pulling beyond
    // the cover scales its picture.
    struct CoverLayout {
        double top = 0;
        double height = 0;
        double scale = 1;
    };
    static CoverLayout coverFor(double y);
    // The buttons' fade decision for offset y: the new decision point and,
    // when they are to change, their new alpha.
    struct Fade {
        double lastOffset = 0;
        std::optional<double> alpha;
    };
    static Fade fadeFor(double y, double lastOffset, double alpha);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void handleView();
    void buildCommentBar();
    void loadViewData();
    // Asks for the article, unless it is shown or asked for already.
    void fetchArticle();
    void webViewDidFinishLoad();
    void sendScript(const QString& script);
    bool shouldStartLoad(const QUrl& url, platform::WebView::NavigationType type);
    void layoutPage();
    void commentAnswered(const community::CommentSendOutcome& outcome);
    void markCommentChange();
    void layoutOverlays();
    void animateButtons(double alpha);
    void showArticle(const LMRNewsDetailModelPtr& model);

    core::ArticleId m_pid;
    QColor m_mainColor;
    LMRNewsDetailModelPtr m_detailModel;
    bool m_finishLoadPage = false;
    bool m_fetching = false; // the article is asked for and not answered yet
    double m_lastOffset = 0;
    double m_offset = -kCoverSpace;
    double m_buttonsAlpha = 1;
    QStringList m_sentScripts;

    QPointer<platform::WebView> m_webView;
    QPointer<platform::View> m_emptyPage; // over the page until the article is shown
    QPointer<LMRAnalysisWebView> m_analysisWebView;
    QPointer<platform::View> m_backView, m_sharedView, m_statusBarView;
    QPointer<platform::View> m_topCoverView, m_stripView, m_categoryView;
    QPointer<platform::ImageView> m_topCover, m_stripImage;
    QPointer<platform::Label> m_timeLabel, m_categoryLabel;
    QPointer<community::CommentThread> m_thread; // sends the comments; the page shows none
    QPointer<community::CommentBar> m_commentView;
    shell::LoadFailureNotice m_failure;
};
