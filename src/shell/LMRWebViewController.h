#pragma once

#include "platform/ui/ViewController.h"
#include "platform/web/WebView.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <optional>

// A web page inside the application, pushed with the tab bar hidden. It takes
// its title from the page, steps back through the page's own history before it
// leaves, and turns the pages' share links (kSharePrefix followed by
// "title=…&nickname=…&pictureUrl=…") into the share panel instead of loading
// them. The application must register the "lumora" link scheme
// (platform::WebView::addLinkScheme) before the first web view is made.
class LMRWebViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr char kSharePrefix[] = "lumora://rozivuvoze/";

    // What the screen reads of the activity whose page it shows.
    struct ActivityInfo {
        QString title;
        QString coverImage;
        QString shareUrl;
    };

    // The items of a share link, as they stand in the link (the nickname
    // still percent-encoded); an absent item is a null text.
    struct ShareLink {
        QString title;
        QString nickname;
        QString pictureUrl;
    };

    explicit LMRWebViewController(QObject* parent = nullptr);
    ~LMRWebViewController() override;

    QString requestURL() const { return m_requestURL; }
    void setRequestURL(const QString& url) { m_requestURL = url; }
    // With an activity the screen offers a share item.
    std::optional<ActivityInfo> activityInfoModel() const { return m_activity; }
    void setActivityInfoModel(const ActivityInfo& activity) { m_activity = activity; }

    platform::WebView* webView() const { return m_webView; }
    QString documentTitle() const { return m_documentTitle; }
    platform::BarButtonItem* backItem() const { return m_backItem; }
    platform::BarButtonItem* closeItem() const { return m_closeItem; }

    void backItemTap();
    void closeItemTap();
    void sharedItemTap();
    // Opens the share panel for a painter's picture.
    void shareHuashi(const QString& title, const QString& nick, const QString& pic);

    // Whether a page address from server data may be opened: http and https
    // only. Any other (javascript:, file:, data:, a custom scheme) is refused:
    // the screen then loads nothing, as for a page that fails to load.
    static bool isWebPageAddress(const QString& url);
    // The address the screen gave its web view; empty when it refused one.
    QUrl loadedURL() const { return m_loadedURL; }

    // The link hook: false for a share link (which opens the panel), true for
    // every other page.
    bool shouldStartLoad(const QUrl& url);
    // A share link's items; nothing when the URL is not a share link.
    static std::optional<ShareLink> shareLinkFrom(const QUrl& url);

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void webViewDidStartLoad();
    void webViewDidFinishLoad();

    QString m_requestURL;
    QUrl m_loadedURL;
    std::optional<ActivityInfo> m_activity;
    QPointer<platform::WebView> m_webView;
    QPointer<platform::BarButtonItem> m_backItem;
    QPointer<platform::BarButtonItem> m_closeItem;
    QString m_documentTitle;
};
