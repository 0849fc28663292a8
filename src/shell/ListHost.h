#pragma once

#include "ListPaging.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "platform/ui/RefreshControl.h"

namespace platform {
class ScrollView;
} // namespace platform

namespace shell {

// What a list's footer shows, decided by the list's host.
enum class FooterState {
    Running, // more may come: the indicator runs
    Stopped, // nothing more, or nothing under way
    Failed,  // the last page failed: footers with a retry offer it
};

// A footer the host drives. Each look draws the three states its own way;
// a footer that has no retry shows Failed as Stopped.
class ListFooter {
public:
    virtual ~ListFooter() = default;
    virtual void showListState(FooterState state) = 0;
    // What a footer with a retry says of the last failure (retryFooterText),
    // told before the state.
    virtual void setFailureText(const QString& text) { Q_UNUSED(text); }
    // Nothing of it shows (an indicator at rest): a failure line may stand
    // in its place.
    virtual bool showsNothing() const { return false; }
};

// The failed look of a footer with a retry: "加载失败，点击重新加载", or the
// server's reason alone for a refusal.
QString retryFooterText(const std::optional<requests::Error>& why);

// How a list whose load went unanswered (failed, refused, damaged) says so:
// the failure tip over its screen ("加载失败", or the server's reason), at
// once while the list is in sight, else as soon as it comes into sight (a
// page of a tab shown later, say); one failure tip at a time on a screen. The
// tip goes after two seconds; while the list shows nothing (a list view
// without an item, by default) it keeps a line, the failure text and how to
// ask again, until an answer comes. A refusal's line is the server's reason
// alone, since asking again does not cure it. A list with no pull of its own
// is lent one while its load has failed, so that it can be asked again.
//
// A later page that goes unanswered is told the same way, its line below
// the rows held whatever they are, saying how to ask again: a tap on the
// line, a pull, or the end of the list coming back into sight.
//
// The line stands where the missing rows would be: in the list's content,
// below everything the list shows (its headers, records and footers, a
// table's header), scrolling with it. Where the list at rest leaves room
// below its content, the line stands in the largest clear part of it, clear
// of the views drawn over the list and of the tip; where it leaves room only
// once a footer at the end that shows nothing (a loading footer at rest) is
// left out, the line takes that footer's place; else it follows the content,
// and the list keeps room to be scrolled to it. It is placed again whenever
// the list lays its content out anew, changes its size or inset (a pull),
// such a footer's look changes, or a view over it comes, goes or moves. A
// view that is no list keeps the line on its clear part, or leaves it out
// where there is none.
//
// The line is the default: a view that says it otherwise opts out with
// showInstead(), naming what it shows in its place.
class LoadFailureNotice : public QObject {
    Q_OBJECT
public:
    // What a view that keeps no lasting line shows of its failure instead.
    enum class Instead {
        // Its footer's failed look with a retry, under the items held or in
        // place of the first page: neither the tip nor the line.
        FooterRetry,
    };

    explicit LoadFailureNotice(QObject* parent = nullptr) : QObject(parent) {}

    // The list that tells.
    void watch(QWidget* list);
    // A pull that runs `retry` while the load has failed; it spins until
    // 0.3 s after the next answer.
    void lendPull(platform::ScrollView* list, std::function<void()> retry, const QColor& tint);
    // What the lasting line needs to know beyond the defaults: when the list
    // shows nothing (`empty`), how to ask again (`howToRetry`, under the
    // failure text of failures a new try may cure) and, with `tapped`, what a
    // tap on the line does (a view with no pull); else touches pass through
    // the line to the list under it.
    void keepLine(std::function<bool()> empty, const QString& howToRetry = QStringLiteral("下拉重新加载"),
                  std::function<void()> tapped = {});
    // The server's refusals may pass (a pause of the day's game): the line
    // of one says how to ask again too.
    void setRefusalsMayPass(bool may) { m_refusalsMayPass = may; }
    // No tip, no line and no lent pull: the view shows `instead`.
    void showInstead(Instead instead);

    // The list asks again: an untold failure is no longer news (the line
    // stays until the answer).
    void loading();
    // How a failure is told: the tip and the line, or only the line where
    // the list has said so already (in an alert, say).
    enum class Tip { Shown, AlreadyTold };
    void failed(const std::optional<requests::Error>& why, Tip tip = Tip::Shown);
    // The failure callback of a load that an alert tells (alertFailure:
    // the server's reason, else `otherwise`, also once the screen has gone):
    // while this notice lives, `then` (the screen's own steps) and the line
    // without a tip.
    std::function<void(const requests::Error&)> alertedFailure(const QString& otherwise,
                                                               std::function<void()> then = {});
    // A page after the rows held went unanswered: the tip, as for a first
    // page, and a line below the rows, whatever the list shows, until a page
    // comes. A tap on it runs `retry` (the page asked again); a lent pull
    // serves too.
    void failedLater(const std::optional<requests::Error>& why, std::function<void()> retry);
    // The list got what it asked for.
    void answered();
    // The line's text for a failure: its reason, and how to ask again where
    // a new try may cure it (after a refusal only where `refusalMayPass`).
    static QString lineText(const std::optional<requests::Error>& why, const QString& howToRetry,
                            bool refusalMayPass = false);

    // Shown and inside the window's visible area: not hidden behind a
    // page switch, a tab or a screen pushed over it, nor scrolled off by a
    // view that holds it.
    static bool inSight(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void look();
    // The tip now or once the list is in sight, the line, and the lent pull.
    void tellFailure(const std::optional<requests::Error>& why, Tip tip);
    void tell();
    // While a failure waits to be told: the list's containers, whose moves
    // (a screen sliding in, a page switched) may bring it into sight.
    void watchAbove();
    void unwatchAbove();
    bool showsNothing() const;
    // A load has failed and no page came since: the first page, or a later one.
    bool failing() const { return m_failed || m_later; }
    // The line tells of the first page (the list shows nothing), else of a
    // later one.
    bool linesFirstPage() const;
    void showLine();
    void hideLine();
    // False when a view that is no list leaves no room for it.
    bool placeLine();
    // Where the line stands in the list, from where it stands in the content.
    void followContent();
    // The list's movement (a drag, a run of the wheel, and the glide or
    // bounce after it) has come to rest.
    void cameToRest();
    // The list moves, and no hand holds it: it glides, springs back, or
    // moves under the wheel.
    bool movesUnheld() const;
    // The rows of the list's visible part (`area`, in the list's
    // coordinates) that views drawn over the list cover: the views the list
    // holds over its content, and those after the list, or after a
    // container of it, among their siblings. The views it reaches are
    // listed in `overlays`.
    QList<std::pair<int, int>> coveredRows(const QRect& area, QList<QPointer<QObject>>* overlays) const;
    // Placed again once the events of this turn are handled.
    void placeLater();
    void setRoom(qreal room);
    // What the line's place depends on beyond the list: its containers and
    // the views over it.
    void watchOverlays(const QList<QPointer<QObject>>& overlays);
    void watchObjects(QList<QPointer<QObject>>& role, const QList<QPointer<QObject>>& objects);
    void endPullLater();

    QPointer<QWidget> m_list;
    QPointer<platform::ScrollView> m_scroll; // the list, when it scrolls
    QList<QPointer<QObject>> m_above;
    QList<QPointer<QObject>> m_overlays;
    QPointer<platform::RefreshControl> m_pull;
    std::function<void()> m_retry;
    std::function<bool()> m_empty;
    std::function<void()> m_tapped;
    QString m_howToRetry = QStringLiteral("下拉重新加载");
    bool m_refusalsMayPass = false;
    std::optional<Instead> m_instead;
    QPointer<QWidget> m_line;
    // Where the line stands in the content (a list), or in the view.
    qreal m_lineTop = 0;
    // Where what covers the foot of the list begins, in the list; whether
    // the line stood clear of it the last time it moved, and whether it is
    // to be kept in sight (the user has not scrolled it away).
    int m_clearTop = 0;
    int m_clearBottom = 0;
    bool m_lineInSight = false;
    bool m_keepInSight = false;
    // The line came while the list moved with no hand holding it (see
    // movesUnheld).
    bool m_revealAtRest = false;
    qreal m_contentBottom = -1; // where what the list shows ended at the last placement
    bool m_placeQueued = false;
    bool m_placing = false;
    bool m_failed = false;
    std::optional<requests::Error> m_why;
    // A later page went unanswered, why, and what a tap on its line asks.
    bool m_later = false;
    std::optional<requests::Error> m_laterWhy;
    std::function<void()> m_laterRetry;
    // A failure not told yet (the list was out of sight), with its reason.
    std::optional<std::optional<requests::Error>> m_untold;
};

// The footer of a list that is one answer: running until the answer is in
// (not asked for yet, or asked for), Failed when the request failed.
FooterState footerStateUntilAnswered(LoadState status);

// Everything around a paged list's pages, kept once: the footer's state,
// the pull-to-refresh control and what a released pull does, the next page
// when scrolled near the end, and the end of refreshing after an answer.
// The pages themselves, their cache and the stale-reply guard are
// PagedList's (ListHost<T> below is both).
//
//   shell::ListHost<LMRFooModel> m_foos{{.cacheKey = ..., .pagingKeys = ...}, {.refreshControl = true}};
//   m_foos.attach(this, {.request = [](bool next) { return foo::page(); },
//                        .pageDone = [this](auto) { reloadData(); }});
//   m_foos.load(false);                       // the first page
//   // viewForSupplementaryElement: m_foos.setFooter(dequeued footer);
class ListHostBase : public QObject {
    Q_OBJECT
public:
    enum class FooterRuns {
        WhileMoreMayCome, // not at the end and not failed (and loading: see footerState)
        WhileLoading,     // only while a request is out (lists of one page)
        WhileLoadingMore, // only while a request is out and not at the end
        // Until the list's answer is in (not loaded yet, or loading); a
        // failed answer shows Failed.
        UntilAnswered,
        // Tells of the next pages only: runs before the first and while one
        // is out, stops once one is answered, Failed when it failed. First
        // pages leave it as it is.
        WhileNextPageLoads,
    };
    struct Options {
        bool loadMoreOnScroll = true;
        // The next page when a drag ends near the end (lists that page as
        // the finger lifts rather than while they scroll).
        bool loadMoreOnDragEnd = false;
        bool refreshControl = false; // the platform's pull-to-refresh control
        // A released pull asks for the first page even without the control.
        bool dragRefreshes = false;
        QColor refreshTint = QColor(0x80, 0x80, 0x80);
        FooterRuns footerRuns = FooterRuns::WhileMoreMayCome;
        // Fewer items held than this: nothing more to come (0: no such rule).
        int fullPage = 0;
        // The footer tells of a failed first page with its retry (tapping it
        // calls retry()), even under an empty list; otherwise the failure
        // tip and the lasting line tell (LoadFailureNotice).
        bool footerRetries = false;
    };
    // What the list tells its host.
    struct Hooks {
        // The page request; `next` for the page after the items held.
        std::function<ListPaging::Request(bool next)> request{};
        // After every answer (before the footer is updated): what the list
        // does with it, usually reloading.
        std::function<void(ListPaging::Outcome outcome)> pageDone{};
        // Before a page the list asks for by itself (a pull, the next page).
        std::function<void()> beforeOwnLoad{};
        // An extra condition for asking for the next page on a scroll.
        std::function<bool()> mayLoadMore{};
        // A refresh look the list draws itself (in place of the platform's
        // control), ended like the control 0.3 s after every answer.
        std::function<void()> endRefreshing{};
        // Lists whose pages follow a record of their own (a user, a
        // painter's card): what a pull or a retry asks for in place of the
        // first page while there is no record. True when it asked (the
        // record's answer then asks for the first page, or recordFailed()).
        std::function<bool()> reload{};
    };

    // Watches the list's scrolling and drags, and adds the refresh control
    // when the options ask for one. A host serves one list.
    void attach(platform::ScrollView* list, Hooks hooks);
    platform::ScrollView* list() const { return m_list; }
    // What a scroll does (the next page when near the end), for a list that
    // looks again without having moved.
    void scrolled();

    // Asks for the first page, or the next one (the first when nothing is
    // held), and updates the footer. A first page that goes unanswered is
    // told (by the footer or the tip, see Options::footerRetries); whatever
    // the list held stays.
    requests::Operation load(bool next);
    // A pull: the control spins and the first page is asked for.
    void refresh();
    void endRefreshing();
    platform::RefreshControl* refreshControl() const { return m_refreshControl; }
    // What a footer's retry asks for: the first page when it was the one
    // that failed, else the next. Nothing while a page is out.
    void retry();

    // The record the pages follow (see Hooks::reload) went unanswered: told
    // as a failed first page, by the footer or the tip and the line.
    void recordFailed(const requests::Error& why);

    // The last first page asked for went unanswered, and no page came since.
    bool firstPageFailed() const { return m_firstPageFailed; }

    // The footer the list dequeued; it shows the host's state from now on.
    void setFooter(QWidget* footer);
    QWidget* footer() const { return m_footer; }
    // The look's state, except that it never shows loading (Running) while
    // no page is out.
    FooterState footerState() const;
    void showFooterState();

protected:
    ListHostBase(ListPaging& paging, Options options);
    virtual requests::Operation sendPage(bool next, const ListPaging::Request& request,
                                         ListPaging::Done done) = 0;
    virtual int heldCount() const = 0;

private:
    // What the look of the options shows for the list's state.
    FooterState footerLook() const;
    // Asks for the record the pages follow, when the list says so.
    bool reloadRecord();
    void dragEnded();
    void loadMoreIfNearTheEnd();
    // A tap on the line of a later page that went unanswered: that page again.
    void retryLater();

    ListPaging& m_paging;
    Options m_options;
    Hooks m_hooks;
    QPointer<platform::ScrollView> m_list;
    QPointer<platform::RefreshControl> m_refreshControl;
    QPointer<QWidget> m_footer;
    FooterState m_nextPages = FooterState::Running; // FooterRuns::WhileNextPageLoads
    // The last first page asked for went unanswered, and no page came since.
    bool m_firstPageFailed = false;
    LoadFailureNotice m_notice;
};

// A paged list of T with its host: what a list view keeps.
template <class T> class ListHost : public PagedList<T>, public ListHostBase {
public:
    explicit ListHost(typename PagedList<T>::Settings settings = {}, Options options = {})
        : PagedList<T>(std::move(settings)), ListHostBase(static_cast<ListPaging&>(*this), options) {}

    using ListHostBase::list;

protected:
    requests::Operation sendPage(bool next, const ListPaging::Request& request,
                                 ListPaging::Done done) override {
        QObject* context = this;
        return next ? this->loadNextPage(request, context, std::move(done))
                    : this->loadFirstPage(request, context, std::move(done));
    }
    int heldCount() const override { return PagedList<T>::count(); }
};

} // namespace shell
