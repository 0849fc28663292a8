#include "ListHost.h"

#include "ActionFeedback.h"
#include "LMRTipView.h"
#include "Palette.h"
#include "platform/base/Geometry.h"
#include "platform/base/LifetimeGuard.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/ListView.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <QChildEvent>
#include <QEvent>
#include <QtMath>
#include <algorithm>

namespace shell {

namespace {
constexpr int kLineHeight = 60;
// Room for the two lines of text.
constexpr int kLineMinHeight = 44;
constexpr int kLineMargin = 20;
// Half the room the failure tip takes around the screen's middle, and the
// gap the line keeps from it.
constexpr int kTipHalfHeight = 30;
constexpr int kTipGap = 10;
// Under a later page's line: the page is asked again by a tap on it.
const QString kTapToRetry = QStringLiteral("点击重新加载");
} // namespace

void LoadFailureNotice::watch(QWidget* list) {
    unwatchAbove();
    watchOverlays({});
    if (m_list) {
        m_list->removeEventFilter(this);
        m_list->disconnect(this);
    }
    setRoom(0);
    m_list = list;
    m_scroll = qobject_cast<platform::ScrollView*>(list);
    if (!list) return;
    list->installEventFilter(this);
    if (!m_scroll) return;
    connect(m_scroll, &platform::ScrollView::contentOffsetChanged, this, &LoadFailureNotice::followContent);
    connect(m_scroll, &platform::ScrollView::movementEnded, this, &LoadFailureNotice::cameToRest);
    // A pull keeps room above the content, or gives it back.
    connect(m_scroll, &platform::ScrollView::contentInsetChanged, this, &LoadFailureNotice::showLine);
    if (auto* elements = qobject_cast<platform::ListViewBase*>(list))
        connect(elements, &platform::ListViewBase::laidOut, this, &LoadFailureNotice::showLine);
}

void LoadFailureNotice::loading() {
    m_untold.reset();
    unwatchAbove();
}

void LoadFailureNotice::watchObjects(QList<QPointer<QObject>>& role,
                                     const QList<QPointer<QObject>>& objects) {
    // The two lists share the filter: an object leaves it only when neither
    // watches it any more.
    QList<QPointer<QObject>>& other = &role == &m_above ? m_overlays : m_above;
    for (const QPointer<QObject>& object : std::as_const(role))
        if (object && object != m_list && !objects.contains(object) && !other.contains(object))
            object->removeEventFilter(this);
    role.clear();
    for (const QPointer<QObject>& object : objects) {
        if (!object || role.contains(object)) continue;
        if (!other.contains(object) && object != m_list) object->installEventFilter(this);
        role.append(object);
    }
}

void LoadFailureNotice::watchAbove() {
    QList<QPointer<QObject>> above;
    if (m_list)
        for (QWidget* container = m_list->parentWidget(); container; container = container->parentWidget())
            above.append(container);
    watchObjects(m_above, above);
}

void LoadFailureNotice::unwatchAbove() {
    watchObjects(m_above, {});
}

void LoadFailureNotice::watchOverlays(const QList<QPointer<QObject>>& overlays) {
    watchObjects(m_overlays, overlays);
}

void LoadFailureNotice::lendPull(platform::ScrollView* list, std::function<void()> retry,
                                 const QColor& tint) {
    m_retry = std::move(retry);
    m_pull = new platform::RefreshControl;
    m_pull->setTintColor(tint);
    m_pull->addTo(list);
    // An empty list is pulled too.
    list->setAlwaysBounceVertical(true);
    // Out of sight, and no pull, until a load fails.
    m_pull->hide();
}

void LoadFailureNotice::keepLine(std::function<bool()> empty, const QString& howToRetry,
                                 std::function<void()> tapped) {
    m_empty = std::move(empty);
    m_howToRetry = howToRetry;
    m_tapped = std::move(tapped);
}

void LoadFailureNotice::showInstead(Instead instead) {
    m_instead = instead;
    showLine();
}

QString LoadFailureNotice::lineText(const std::optional<requests::Error>& why, const QString& howToRetry,
                                    bool refusalMayPass) {
    const QString text = loadFailedText(why);
    // The server said no: asking again gets the same answer.
    if (howToRetry.isEmpty() || (why && why->refused() && !refusalMayPass)) return text;
    return text + QLatin1Char('\n') + howToRetry;
}

bool LoadFailureNotice::inSight(const QWidget* widget) {
    if (!widget || !widget->isVisible()) return false;
    if (!widget->visibleRegion().isEmpty()) return true;
    // Qt leaves out of the visible region what the widget's own opaque
    // children cover: a list filled by a record's picture. Such a widget is
    // in sight where the window shows it or one of its children.
    QWidget* window = widget->window();
    QRect clip(widget->mapTo(window, QPoint(0, 0)), widget->size());
    for (const QWidget* container = widget->parentWidget(); container && container != window;
         container = container->parentWidget())
        clip &= QRect(container->mapTo(window, QPoint(0, 0)), container->size());
    clip &= window->rect();
    if (clip.isEmpty()) return false;
    const QPoint centre = clip.center();
    const QPoint quarter(clip.width() / 4, clip.height() / 4);
    for (const QPoint& at :
         {centre, centre - quarter, centre + quarter, centre + QPoint(quarter.x(), -quarter.y()),
          centre + QPoint(-quarter.x(), quarter.y())}) {
        const QWidget* shown = window->childAt(at);
        if (shown && (shown == widget || widget->isAncestorOf(shown))) return true;
    }
    return false;
}

std::function<void(const requests::Error&)> LoadFailureNotice::alertedFailure(const QString& otherwise,
                                                                              std::function<void()> then) {
    const platform::LifetimeGuard alive(this);
    return
        [alive, this, then = std::move(then), alert = alertFailure(otherwise)](const requests::Error& error) {
            if (alive.alive()) {
                if (then) then();
                failed(error, Tip::AlreadyTold);
            }
            alert(error);
        };
}

void LoadFailureNotice::failed(const std::optional<requests::Error>& why, Tip tip) {
    m_failed = true;
    m_why = why;
    tellFailure(why, tip);
}

void LoadFailureNotice::failedLater(const std::optional<requests::Error>& why, std::function<void()> retry) {
    m_later = true;
    m_laterWhy = why;
    m_laterRetry = std::move(retry);
    tellFailure(why, Tip::Shown);
}

void LoadFailureNotice::tellFailure(const std::optional<requests::Error>& why, Tip tip) {
    // The view says it itself.
    if (m_instead) return;
    if (tip == Tip::Shown)
        m_untold = why;
    else
        m_untold.reset();
    if (m_pull) {
        m_pull->setValueChangedHandler(m_retry);
        m_pull->show();
        endPullLater();
    }
    showLine();
    if (inSight(m_list))
        tell();
    else if (m_untold)
        watchAbove();
}

void LoadFailureNotice::answered() {
    m_failed = false;
    m_why.reset();
    m_later = false;
    m_laterWhy.reset();
    m_laterRetry = {};
    m_untold.reset();
    unwatchAbove();
    showLine();
    if (m_pull) {
        m_pull->setValueChangedHandler({});
        endPullLater();
    }
}

bool LoadFailureNotice::linesFirstPage() const {
    return m_failed && showsNothing();
}

bool LoadFailureNotice::showsNothing() const {
    if (m_empty) return m_empty();
    auto* list = qobject_cast<platform::ListViewBase*>(m_list.data());
    if (!list) return true;
    for (int section = 0, sections = list->numberOfSections(); section < sections; ++section)
        if (list->numberOfItemsInSection(section) > 0) return false;
    return true;
}

void LoadFailureNotice::showLine() {
    // Placing the line may lay the list out, which asks for it again.
    if (m_placing) return;
    const bool firstPage = linesFirstPage();
    const bool shown = (firstPage || m_later) && !m_instead && m_list;
    if (!shown) {
        hideLine();
        return;
    }
    if (!m_line) {
        auto* line = new platform::Label(m_list);
        line->setObjectName(QStringLiteral("loadFailedLine"));
        line->setTextColor(palette::Muted);
        line->setFont(palette::systemFont(palette::TextSize::Callout));
        line->setAlignment(Qt::AlignCenter);
        line->setNumberOfLines(0);
        // The line may outlive the notice, as a child of the list.
        auto* tap = new platform::TapGestureRecognizer(
            [self = QPointer<LoadFailureNotice>(this)](platform::GestureRecognizer*) {
                if (!self) return;
                if (self->linesFirstPage()) {
                    if (self->m_tapped) self->m_tapped();
                } else if (self->m_later && self->m_laterRetry) {
                    self->m_laterRetry();
                }
            });
        tap->addToView(line);
        m_line = line;
    }
    // A line that takes no tap lets drags pass on to the list under it: a
    // pull asks again.
    m_line->setAttribute(Qt::WA_TransparentForMouseEvents, firstPage && !m_tapped);
    static_cast<platform::Label*>(m_line.data())
        ->setText(firstPage ? lineText(m_why, m_howToRetry, m_refusalsMayPass)
                            : lineText(m_laterWhy, kTapToRetry));
    m_placing = true;
    const bool placed = placeLine();
    m_placing = false;
    // A view that is no list and leaves no room for the line: the tip alone
    // tells.
    if (!placed) {
        m_line->hide();
        return;
    }
    m_line->show();
    // Over the content, under the views the list holds over it.
    m_line->raise();
    if (!m_scroll) return;
    const QObjectList& children = m_scroll->children();
    for (qsizetype i = children.indexOf(m_scroll->viewport()) + 1; i < children.size(); ++i) {
        auto* held = qobject_cast<QWidget*>(children.at(i));
        if (held && held != m_line && !held->isWindow() && !held->isHidden()) {
            m_line->stackUnder(held);
            break;
        }
    }
}

void LoadFailureNotice::hideLine() {
    watchOverlays({});
    m_lineInSight = false;
    m_keepInSight = false;
    m_revealAtRest = false;
    m_contentBottom = -1;
    if (m_line) m_line->hide();
    const bool keptRoom = m_scroll && m_scroll->roomBelowContent() > 0;
    setRoom(0);
    // The list comes back from the room it kept for the line.
    if (keptRoom && m_scroll && !m_scroll->isDragging()) {
        const QPointF offset = m_scroll->contentOffset();
        const qreal end = m_scroll->maximumContentOffset().y();
        if (offset.y() > end) m_scroll->setContentOffset(QPointF(offset.x(), end), true);
    }
}

void LoadFailureNotice::setRoom(qreal room) {
    if (m_scroll && room != m_scroll->roomBelowContent()) m_scroll->setRoomBelowContent(room);
}

bool LoadFailureNotice::movesUnheld() const {
    return m_scroll &&
           (m_scroll->isDecelerating() ||
            (m_scroll->isDragging() && m_scroll->dragSource() == platform::ScrollView::DragSource::Wheel));
}

QList<std::pair<int, int>> LoadFailureNotice::coveredRows(const QRect& area,
                                                          QList<QPointer<QObject>>* overlays) const {
    QWidget* window = m_list->window();
    QList<std::pair<int, int>> taken;
    const auto take = [&](const QWidget* view) {
        const QRect at(m_list->mapFrom(window, view->mapTo(window, QPoint(0, 0))), view->size());
        const QRect covered = at & area;
        // A view over the whole of it (a clear layer, a panel over the
        // screen) leaves the line where it is, under it.
        if (covered.isEmpty() || (covered.top() <= area.top() && covered.bottom() >= area.bottom())) return;
        taken.append({covered.top(), covered.bottom() + 1});
    };
    // What the list holds over its content (a bar that stays).
    if (m_scroll)
        for (QWidget* view : m_scroll->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (view != m_scroll->viewport() && view != m_line && !view->isHidden()) take(view);
    // The views drawn over the list: those after it, or after a container
    // of it, among their siblings (a bar over the top, a panel). The failure
    // tip, which goes, is kept clear of otherwise.
    for (QWidget* child = m_list; !child->isWindow() && child->parentWidget();
         child = child->parentWidget()) {
        if (overlays) overlays->append(child->parentWidget());
        const QObjectList& siblings = child->parentWidget()->children();
        for (qsizetype i = siblings.indexOf(child) + 1; i < siblings.size(); ++i) {
            auto* above = qobject_cast<QWidget*>(siblings.at(i));
            if (!above || above->isWindow() || qobject_cast<LMRTipView*>(above)) continue;
            if (overlays) overlays->append(above);
            if (!above->isHidden()) take(above);
        }
    }
    std::sort(taken.begin(), taken.end());
    return taken;
}

bool LoadFailureNotice::placeLine() {
    if (!m_line || !m_list) return false;
    const QRect area = m_scroll ? m_scroll->viewport()->geometry() : m_list->rect();
    QList<QPointer<QObject>> overlays;
    const QList<std::pair<int, int>> taken = coveredRows(area, &overlays);

    // The content as the list shows it at rest (no pull's room above it):
    // content y `c` stands at `area.top() + c - restTop`.
    qreal restTop = 0;
    qreal contentBottom = 0;
    // Where the content ends short of the footers at its end that show
    // nothing (a loading footer at rest): the line may take their place.
    qreal filledBottom = 0;
    bool pulled = false;
    if (m_scroll) {
        restTop = -m_scroll->contentInset().top();
        for (auto* pull : m_scroll->viewport()->findChildren<platform::RefreshControl*>())
            if (pull->holdsRoom()) {
                restTop += platform::RefreshControl::kHeight;
                pulled = true;
            }
        auto* elements = qobject_cast<platform::ListViewBase*>(m_scroll.data());
        contentBottom = elements ? elements->shownContentBottom() : m_scroll->contentSize().height();
        filledBottom = contentBottom;
        if (elements)
            for (platform::ReusableView* view : elements->visibleViews(platform::ElementKind::Footer)) {
                const auto* footer = dynamic_cast<const ListFooter*>(view);
                if (!footer || view->isHidden() || view->contentFrame().bottom() < contentBottom - 0.5)
                    continue;
                // Its look changes (the indicator stops, or runs again): placed anew.
                for (QWidget* part : view->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    overlays.append(part);
                if (footer->showsNothing()) filledBottom = qMin(filledBottom, view->contentFrame().top());
            }
    }
    watchOverlays(overlays);

    // The largest clear band below the content; for a later page's line,
    // which stands right under the rows held, the first that has room.
    const bool underRows = !linesFirstPage();
    const auto clearBand = [&](qreal below) {
        QRect band;
        int start = area.top() + qMax(0, qCeil(below - restTop));
        const auto consider = [&](int to) {
            if (underRows && band.height() >= kLineMinHeight) return;
            if (to - start > band.height()) band = QRect(area.left(), start, area.width(), to - start);
        };
        for (const auto& [top, bottom] : taken) {
            if (bottom <= start) continue;
            consider(top);
            start = qMax(start, bottom);
        }
        consider(area.bottom() + 1);
        return band;
    };
    QRect band = clearBand(contentBottom);
    // Where the line finds no room below what the list shows at rest, it
    // stands in place of a footer that shows nothing rather than below the
    // list's foot: a list that fits its screen is not made to scroll for it.
    if (band.height() < kLineMinHeight && filledBottom < contentBottom) {
        const QRect instead = clearBand(filledBottom);
        if (instead.height() >= kLineMinHeight) band = instead;
    }

    // The foot of the list's visible part clear of what covers it: the top
    // of the views that cover its bottom edge, one over another (a bar over
    // a keyboard), but one that reaches the top.
    m_clearBottom = area.bottom() + 1;
    for (auto it = taken.crbegin(); it != taken.crend(); ++it)
        if (it->second >= m_clearBottom && it->first < m_clearBottom && it->first > area.top() + kLineHeight)
            m_clearBottom = it->first;
    // And its top below what covers its top edge (a bar the list runs under).
    m_clearTop = area.top();
    for (const auto& [top, bottom] : taken)
        if (top <= m_clearTop && bottom > m_clearTop && bottom < m_clearBottom) m_clearTop = bottom;

    int height = kLineHeight;
    qreal room = 0;
    if (band.height() >= kLineMinHeight) {
        height = qMin(kLineHeight, band.height());
        int top = underRows ? band.top() : band.top() + (band.height() - height) / 2;
        // The failure tip shows centred on the screen: the line keeps clear
        // of it where its band has room above or below.
        platform::ViewController* screen = platform::ViewController::viewControllerOf(m_list);
        QWidget* over = screen && screen->isViewLoaded() ? screen->view() : m_list.data();
        if (over == m_list || over->isAncestorOf(m_list)) {
            const int middle = m_list->mapFrom(over, QPoint(0, platform::Screen::height() / 2)).y();
            const int tipTop = middle - kTipHalfHeight;
            const int tipBottom = middle + kTipHalfHeight;
            if (top < tipBottom && top + height > tipTop) {
                if (tipTop - kTipGap - height >= band.top())
                    top = tipTop - kTipGap - height;
                else if (tipBottom + kTipGap + height <= band.bottom() + 1)
                    top = tipBottom + kTipGap;
            }
        }
        m_lineTop = m_scroll ? top - area.top() + restTop : top;
    } else if (m_scroll) {
        // No room in sight: the line follows the content, and the list keeps
        // room to be scrolled to it, clear of what covers the list's foot
        // (beyond the inset its owner keeps there, for a keyboard say).
        m_lineTop = contentBottom;
        const int foot = area.bottom() + 1 - m_clearBottom;
        room = qMax<qreal>(0, contentBottom + height + foot - m_scroll->contentInset().bottom() -
                                  m_scroll->contentSize().height());
    } else {
        return false;
    }
    const bool atEnd =
        m_scroll && m_scroll->contentOffset().y() >= m_scroll->maximumContentOffset().y() - 0.5;
    setRoom(room);
    m_line->resize(qMax(0, area.width() - 2 * kLineMargin), height);
    followContent();
    // A list at rest at its end shows the line the room is made for, and one
    // whose line the user has had in sight keeps it there when what covers
    // its foot grows (the keyboard comes up); one the user moves comes to
    // rest by it anyway. Where what the list shows changes (a page came, a
    // header grew) the list is not moved after the line: the user stays
    // where they were.
    const bool contentMoved = m_contentBottom >= 0 && qAbs(contentBottom - m_contentBottom) >= 1;
    m_contentBottom = contentBottom;
    if (contentMoved) m_keepInSight = false;
    if (m_lineInSight) m_keepInSight = true;
    // The line comes while the list glides, springs back or moves under the
    // wheel: where it was headed was set before the room for the line was
    // there, and the line it passes (a list pulled beyond its end shows it
    // for a moment) may be out of sight once it stops. Come to rest at the
    // end of what it shows, it goes on to the line (cameToRest).
    if (movesUnheld() && !contentMoved) m_revealAtRest = true;
    // Not while a view covers nearly all of it (a screen sliding over it).
    const bool atRest = m_scroll && !pulled && !m_scroll->isDragging() && !m_scroll->isDecelerating() &&
                        m_clearBottom - m_clearTop >= 2 * kLineHeight;
    if (atRest && (m_lineInSight ? m_scroll->contentOffset().y() > m_scroll->maximumContentOffset().y() + 0.5
                                 : !contentMoved && (atEnd || m_keepInSight))) {
        // Also a list left beyond its end once what covered its foot has
        // gone (the keyboard) comes back to it.
        m_keepInSight = true;
        const qreal offset = m_scroll->contentOffset().y();
        // Content y `c` stands at `area.top() + c - offset`.
        qreal y = offset;
        if (area.top() + m_lineTop + height - offset > m_clearBottom)
            y = area.top() + m_lineTop + height - m_clearBottom;
        else if (area.top() + m_lineTop - offset < m_clearTop)
            y = area.top() + m_lineTop - m_clearTop;
        y = qBound(m_scroll->minimumContentOffset().y(), y, m_scroll->maximumContentOffset().y());
        // At once: placed again as what covers the foot moves, the list
        // follows it (the keyboard coming up).
        if (!qFuzzyCompare(y + 1, offset + 1))
            m_scroll->setContentOffset(QPointF(m_scroll->contentOffset().x(), y));
    }
    return true;
}

void LoadFailureNotice::followContent() {
    if (!m_line || !m_list) return;
    if (!m_scroll) {
        m_line->move(kLineMargin, qRound(m_lineTop));
        return;
    }
    const QRect area = m_scroll->viewport()->geometry();
    m_line->move(area.left() + kLineMargin, area.top() + qRound(m_lineTop - m_scroll->contentOffset().y()));
    m_lineInSight = m_line->y() >= m_clearTop && m_line->geometry().bottom() < m_clearBottom;
    // The user's hand says whether the line is to stay in sight.
    if (m_scroll->isDragging() || m_scroll->isDecelerating()) m_keepInSight = m_lineInSight;
    // A hand that holds the list says where it stays; a wheel only moves it.
    if (m_scroll->isDragging() && m_scroll->dragSource() == platform::ScrollView::DragSource::Pointer)
        m_revealAtRest = false;
}

void LoadFailureNotice::cameToRest() {
    if (!m_revealAtRest) return;
    m_revealAtRest = false;
    if (!m_scroll || !m_line || m_line->isHidden() || m_lineInSight) return;
    // Only at the end of what the list shows, short of the room kept for the
    // line: a list that came to rest elsewhere stays there, and so does one
    // whose end is its top (it may have come back up there).
    const qreal contentEnd = m_scroll->maximumContentOffset().y() - m_scroll->roomBelowContent();
    if (contentEnd <= m_scroll->minimumContentOffset().y() + 0.5 ||
        m_scroll->contentOffset().y() < contentEnd - 0.5)
        return;
    m_keepInSight = true;
    showLine();
}

void LoadFailureNotice::placeLater() {
    if (m_placeQueued) return;
    m_placeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_placeQueued = false;
            showLine();
        },
        Qt::QueuedConnection);
}

void LoadFailureNotice::endPullLater() {
    if (!m_pull || !m_pull->isRefreshing()) {
        if (m_pull && !failing()) m_pull->hide();
        return;
    }
    ListPaging::endRefreshingLater(
        [this] {
            if (!m_pull) return;
            m_pull->endRefreshing();
            if (!failing()) m_pull->hide();
        },
        this);
}

bool LoadFailureNotice::eventFilter(QObject* watched, QEvent* event) {
    const bool list = watched == m_list;
    // The line is wanted (its views over the list are watched).
    const bool placed = m_line && !m_overlays.isEmpty();
    switch (event->type()) {
    case QEvent::ParentChange:
        // Other containers now: those of the list's new place are watched.
        if (!m_above.isEmpty()) watchAbove();
        if (placed) placeLater();
        break;
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        // A view drawn over the list came or went.
        if (placed && static_cast<QChildEvent*>(event)->child() != m_line.data()) placeLater();
        return false;
    case QEvent::Hide:
        if (placed && !list) placeLater();
        return false;
    case QEvent::Resize:
    case QEvent::Show:
        // The list is placed again once it has laid itself out for its new
        // size; a view over it may have come or changed.
        if (m_line && (list || placed)) placeLater();
        break;
    case QEvent::Move:
        if (placed) placeLater();
        break;
    default:
        return false;
    }
    // The list, or one of its containers while a failure waits to be told,
    // was shown, moved (a page switched, a screen sliding in, a scroll view
    // holding it scrolled), resized or moved elsewhere: it may be in sight.
    look();
    return false;
}

void LoadFailureNotice::look() {
    if (m_untold && inSight(m_list)) tell();
}

void LoadFailureNotice::tell() {
    if (!m_untold || !m_list) return;
    const std::optional<requests::Error> why = *m_untold;
    m_untold.reset();
    unwatchAbove();
    platform::ViewController* screen = platform::ViewController::viewControllerOf(m_list);
    QWidget* over = screen && screen->isViewLoaded() ? screen->view() : m_list.data();
    // Another list of the screen, or the screen itself, may have said so
    // already.
    for (auto* tip : over->findChildren<LMRTipView*>(Qt::FindDirectChildrenOnly))
        if (tip->type() == LMRTipTypeFailure) return;
    tellLoadFailed(m_list, why);
}

ListHostBase::ListHostBase(ListPaging& paging, Options options) : m_paging(paging), m_options(options) {}

void ListHostBase::attach(platform::ScrollView* list, Hooks hooks) {
    Q_ASSERT(list && !m_list);
    m_list = list;
    m_hooks = std::move(hooks);
    connect(list, &platform::ScrollView::contentOffsetChanged, this, &ListHostBase::scrolled);
    connect(list, &platform::ScrollView::draggingEnded, this, &ListHostBase::dragEnded);
    if (m_options.refreshControl) {
        m_refreshControl = new platform::RefreshControl;
        m_refreshControl->setTintColor(m_options.refreshTint);
        m_refreshControl->addTo(list);
    }
    m_notice.watch(list);
    if (m_options.footerRetries) {
        m_notice.showInstead(LoadFailureNotice::Instead::FooterRetry);
        return;
    }
    m_notice.keepLine([this] { return heldCount() == 0; });
    // A list without a pull of its own (the control, a released drag, or a
    // refresh look it draws itself) can still be asked again after a failure.
    if (!m_options.refreshControl && !m_options.dragRefreshes && !m_hooks.endRefreshing)
        m_notice.lendPull(
            list, [this] { refresh(); }, m_options.refreshTint);
}

requests::Operation ListHostBase::load(bool next) {
    Q_ASSERT(m_hooks.request);
    // With nothing held the next page is the first one.
    const bool first = !next || heldCount() == 0;
    auto done = [this, next, first](ListPaging::Outcome outcome) {
        const bool page = outcome == ListPaging::Outcome::Page;
        if (next) m_nextPages = page ? FooterState::Stopped : FooterState::Failed;
        if (first || page) m_firstPageFailed = !page;
        if (m_hooks.pageDone) m_hooks.pageDone(outcome);
        showFooterState();
        if (page)
            m_notice.answered();
        else if (first)
            m_notice.failed(m_paging.lastError());
        else
            m_notice.failedLater(m_paging.lastError(), [this] { retryLater(); });
        if (m_refreshControl || m_hooks.endRefreshing)
            ListPaging::endRefreshingLater([this] { endRefreshing(); }, this);
    };
    if (next) m_nextPages = FooterState::Running;
    if (first) m_notice.loading();
    requests::Operation operation = sendPage(next, m_hooks.request(next), std::move(done));
    showFooterState();
    return operation;
}

void ListHostBase::retry() {
    if (m_paging.isLoading()) return;
    if (m_hooks.beforeOwnLoad) m_hooks.beforeOwnLoad();
    if (m_firstPageFailed && reloadRecord()) return;
    load(!m_firstPageFailed);
}

void ListHostBase::retryLater() {
    if (m_paging.isLoading()) return;
    if (m_hooks.beforeOwnLoad) m_hooks.beforeOwnLoad();
    load(true);
}

void ListHostBase::refresh() {
    if (m_refreshControl) m_refreshControl->beginRefreshing();
    if (m_hooks.beforeOwnLoad) m_hooks.beforeOwnLoad();
    if (reloadRecord()) return;
    load(false);
}

bool ListHostBase::reloadRecord() {
    if (!m_hooks.reload || !m_hooks.reload()) return false;
    m_notice.loading();
    return true;
}

void ListHostBase::recordFailed(const requests::Error& why) {
    m_firstPageFailed = true;
    showFooterState();
    m_notice.failed(why);
    if (m_refreshControl || m_hooks.endRefreshing)
        ListPaging::endRefreshingLater([this] { endRefreshing(); }, this);
}

void ListHostBase::endRefreshing() {
    if (m_refreshControl) m_refreshControl->endRefreshing();
    if (m_hooks.endRefreshing) m_hooks.endRefreshing();
}

void ListHostBase::setFooter(QWidget* footer) {
    m_footer = footer;
    showFooterState();
}

FooterState footerStateUntilAnswered(LoadState status) {
    if (status == LoadState::Failed) return FooterState::Failed;
    return status == LoadState::Idle ? FooterState::Stopped : FooterState::Running;
}

FooterState ListHostBase::footerState() const {
    // A first page that went unanswered: footers with a retry offer it, the
    // others stop.
    if (m_firstPageFailed && !m_paging.isLoading()) return FooterState::Failed;
    const FooterState state = footerLook();
    // Whatever a look says, the footer never shows loading while nothing is
    // loading: not after a first page that failed, nor under a short list
    // that no scroll can take to its end.
    if (state == FooterState::Running && !m_paging.isLoading()) return FooterState::Stopped;
    return state;
}

FooterState ListHostBase::footerLook() const {
    switch (m_options.footerRuns) {
    case FooterRuns::WhileLoading:
        return m_paging.isLoading() ? FooterState::Running : FooterState::Stopped;
    case FooterRuns::WhileLoadingMore:
        return m_paging.isLoading() && !m_paging.noMore() ? FooterState::Running : FooterState::Stopped;
    case FooterRuns::UntilAnswered:
        return footerStateUntilAnswered(m_paging.status());
    case FooterRuns::WhileNextPageLoads:
        return m_nextPages;
    case FooterRuns::WhileMoreMayCome:
        break;
    }
    if (m_paging.noMore()) return FooterState::Stopped;
    if (m_paging.status() == LoadState::Failed) return FooterState::Failed;
    return FooterState::Running;
}

QString retryFooterText(const std::optional<requests::Error>& why) {
    const QString retry = QStringLiteral("加载失败，点击重新加载");
    return why ? why->text(retry) : retry;
}

void ListHostBase::showFooterState() {
    if (m_options.fullPage > 0 && heldCount() < m_options.fullPage) m_paging.setNoMore(true);
    if (auto* footer = dynamic_cast<ListFooter*>(m_footer.data())) {
        footer->setFailureText(retryFooterText(m_paging.lastError()));
        footer->showListState(footerState());
    }
}

void ListHostBase::scrolled() {
    if (m_options.loadMoreOnScroll)
        loadMoreIfNearTheEnd();
    else if (m_list)
        m_paging.noteScroll(*m_list);
}

void ListHostBase::dragEnded() {
    if (!m_list) return;
    if ((m_refreshControl || m_options.dragRefreshes) && m_paging.shouldRefreshAfterDrag(*m_list))
        return refresh();
    if (m_options.loadMoreOnDragEnd) loadMoreIfNearTheEnd();
}

void ListHostBase::loadMoreIfNearTheEnd() {
    if (!m_list) return;
    m_paging.noteScroll(*m_list);
    if (m_hooks.mayLoadMore && !m_hooks.mayLoadMore()) return;
    if (!m_paging.shouldLoadMore(*m_list)) return;
    if (m_hooks.beforeOwnLoad) m_hooks.beforeOwnLoad();
    load(true);
}

} // namespace shell
