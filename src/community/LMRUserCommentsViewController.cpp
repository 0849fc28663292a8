/*
 * Shows one user's comments in six lists, received or sent on daily posts, paintings or articles;
 * a segmented title picks received or sent and a strip of three buttons picks the kind. Each list
 * is an LMRCommentsTableView that maps its key to the request fields through keys(),
 * receivedOfKey() and typeOfKey(). The screen makes all six lists in viewDidLoad but loads only
 * the first; showList() loads the others when they are first shown. The screen remembers the kind
 * chosen under each segment in m_currentGetIndex and m_currentPostIndex, and showList() turns
 * segment and kind into a list index.
 */
#include "LMRUserCommentsViewController.h"

#include "CommunityRequests.h"
#include "CommunityRoutes.h"
#include "core/LMRConstant.h"
#include "platform/base/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/SegmentedControl.h"
#include "shell/Function.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUserComments, "lumora.community.usercomments", QtWarningMsg)

namespace {
constexpr int kKindButtonWidth = 60;
constexpr int kStripHeight = 40;
// The lists begin under the strip's lower part.
constexpr int kListTop = 30;
} // namespace

// The order matters: positions 0 to 2 are received, 3 to 5 are sent, and within each half the
// kinds go daily, painting, article, matching the strip's buttons.
const QList<const char*>& LMRCommentsTableView::keys() {
    static const QList<const char*> keys{
        LMRConstant::CacheGetDailyCommentList,   LMRConstant::CacheGetPaintCommentList,
        LMRConstant::CacheGetArticleCommentList, LMRConstant::CachePostDailyCommentList,
        LMRConstant::CachePostPaintCommentList,  LMRConstant::kCachePostArticleCommentList,
    };
    return keys;
}

// Keys are matched as pointers by indexOf. A key not in the list gives -1, which is below 3, so it
// counts as received.
bool LMRCommentsTableView::receivedOfKey(const char* key) {
    return keys().indexOf(key) < 3;
}

// The kind comes from the position modulo 3, so both halves share the table. For example, the
// sent-paintings key sits at 4, 4 % 3 = 1, and gives type 1. A key not in the list gives 0.
int LMRCommentsTableView::typeOfKey(const char* key) {
    static const int types[] = {3, 1, 6};
    const qsizetype index = keys().indexOf(key);
    return index < 0 ? 0 : types[index % 3];
}

LMRCommentsTableView::LMRCommentsTableView(QWidget* parent)
    : LMRMessageListTableView({{}, QString(), true}, parent) {}

void LMRCommentsTableView::setKey(const char* key) {
    m_kCache = key;
}

// Repeated calls after a page has loaded only update the key and user, so switching back to a list
// does not ask again.
void LMRCommentsTableView::loadData(const char* key, const core::UserId& uid) {
    setKey(key);
    m_uid = uid;
    if (m_isFirstEnter) loadPage(false, uid, key);
}

// The key and user must be set before the base loadPage, which builds its request through
// pageRequest() from these fields.
void LMRCommentsTableView::loadPage(bool more, const core::UserId& uid, const char* key) {
    setKey(key);
    m_uid = uid;
    LMRMessageListTableView::loadPage(more);
}

shell::ListPaging::Request LMRCommentsTableView::pageRequest(bool later) const {
    const shell::ListPaging::Request request =
        community::messages::userCommentsPage(receivedOfKey(m_kCache), m_uid, typeOfKey(m_kCache), later);
    qCDebug(lcUserComments).noquote()
        << QStringLiteral("api=%1,parameter=").arg(request.endpoint.url) << request.fields;
    return request;
}

// m_isFirstEnter is cleared only by a page that says more remain. A failed request, or a page that
// reports no more, leaves it set, so the next loadData asks again.
void LMRCommentsTableView::pageEnded(shell::ListPaging::Outcome outcome) {
    if (outcome == shell::ListPaging::Outcome::Page) {
        qCDebug(lcUserComments) << "dic=" << rows().size() << "rows, more:" << !noMore();
        if (!noMore()) m_isFirstEnter = false;
    } else {
        qCDebug(lcUserComments) << "error==" << int(outcome);
    }
}

void LMRCommentsTableView::didSelectRowAtIndexPath(platform::TableView*,
                                                   const platform::IndexPath& indexPath) {
    // value() yields a null pointer for a row out of range, and that case is ignored. Only the
    // three work types open a page.
    const LMRMessageListModelPtr row = rows().value(indexPath.row());
    if (!row) return;
    switch (row->type) {
    case LMRMessageTypePainting:
    case LMRMessageTypeDaily:
    case LMRMessageTypeArticle:
        community::routes::pushMessageWork(this, *row);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ the screen

LMRUserCommentsViewController* LMRUserCommentsViewController::make(const core::UserId& uid) {
    // The caller takes the new screen. describe() attaches the route so it matches a screen made
    // by name.
    auto* screen = new LMRUserCommentsViewController;
    screen->setUid(uid);
    shell::routes::describe(screen, shell::routes::UserComments{uid});
    return screen;
}

LMRUserCommentsViewController::LMRUserCommentsViewController(QObject* parent)
    : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

void LMRUserCommentsViewController::viewDidLoad() {
    view()->setAutoFillBackground(true);
    QPalette background = view()->palette();
    background.setColor(QPalette::Window, Qt::white);
    view()->setPalette(background);

    const int width = platform::Screen::width();
    auto* segmented = new platform::SegmentedControl({QStringLiteral("收到"), QStringLiteral("发出")});
    segmented->setGeometry(0, 7, width / 2, 30);
    segmented->setTintColor(palette::MessageSegment);
    segmented->setSelectedSegmentIndex(0);
    connect(segmented, &platform::SegmentedControl::valueChanged, this,
            &LMRUserCommentsViewController::segmentAction);
    m_segmented = segmented;
    navigationItem()->setTitleView(segmented);
    m_isGet = true;

    // There is one list per key, all stacked in the same place; only the visible one shows. Only
    // list 0 is loaded now.
    for (int i = 0; i < LMRCommentsTableView::keys().size(); ++i) {
        auto* list = new LMRCommentsTableView(view());
        list->setVisible(i == 0);
        m_tables.append(list);
    }
    m_tables.first()->loadData(LMRCommentsTableView::keys().first(), m_uid);

    // The strip is made after the lists, so as a later sibling it draws over their top edge.
    auto* strip = new QWidget(view());
    m_strip = strip;
    strip->setAutoFillBackground(true);
    strip->setPalette(background);
    const QStringList kinds{QStringLiteral("日常"), QStringLiteral("画作"), QStringLiteral("文章")};
    for (int i = 0; i < kinds.size(); ++i) {
        // The buttons are centred as a group. On a 375-wide screen, (375 - 180) / 2 = 97, so they
        // start at x = 97, 157 and 217.
        platform::Button* button =
            Function::setBtnWithFrame(QRect(i * kKindButtonWidth + (width - 3 * kKindButtonWidth) / 2, 0,
                                            kKindButtonWidth, kStripHeight),
                                      kinds[i], i == 0 ? palette::CommentKindChosen : Qt::black);
        button->setParent(strip);
        button->show();
        connect(button, &platform::Button::clicked, this, [this, i] { didBtn(i); });
        m_headBtns.append(button);
    }
    // This is called by hand so that the lists and the strip have geometry before the first layout
    // pass.
    viewDidLayoutSubviews();
}

void LMRUserCommentsViewController::viewDidLayoutSubviews() {
    // The strip and the lists start below a bar that lies over the view; the
    // lists end at the view's foot, their last row in sight.
    const int top = topBarHeight();
    const int width = platform::Screen::width();
    // The strip is 40 high but the lists start 30 below the top, so the strip covers their first
    // 10 pixels. qMax keeps the height from going negative on a short view.
    const int listTop = top + kListTop;
    for (LMRCommentsTableView* list : m_tables)
        list->setGeometry(0, listTop, width, qMax(0, view()->height() - listTop));
    if (m_strip) m_strip->setGeometry(0, top, width, kStripHeight);
}

void LMRUserCommentsViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (platform::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}

void LMRUserCommentsViewController::didBtn(int tag) {
    // Tags outside 0 to 2 are ignored. In the sent half the list index is offset by 3; for
    // example, sent paintings, tag 1, shows list 4.
    if (tag < 0 || tag > 2) return;
    qCDebug(lcUserComments) << "btn.tag==" << tag;
    if (m_isGet) {
        m_currentGetIndex = tag;
        showList(tag, tag);
    } else {
        m_currentPostIndex = tag;
        showList(tag + 3, tag);
    }
}

void LMRUserCommentsViewController::segmentAction(int index) {
    // Each segment restores its own remembered kind. Indices other than 0 and 1 change nothing.
    if (index == 0) {
        m_isGet = true;
        showList(m_currentGetIndex, m_currentGetIndex);
    } else if (index == 1) {
        m_isGet = false;
        showList(m_currentPostIndex + 3, m_currentPostIndex);
    }
}

void LMRUserCommentsViewController::showList(int index, int button) {
    for (int i = 0; i < m_tables.size(); ++i)
        m_tables[i]->setVisible(i == index);
    // value() yields a null pointer for an index out of range. loadData sends a request only while
    // the list has not yet had a page with more to come.
    if (LMRCommentsTableView* list = m_tables.value(index))
        list->loadData(LMRCommentsTableView::keys().at(index), m_uid);
    for (int i = 0; i < m_headBtns.size(); ++i)
        m_headBtns[i]->setTitleColor(i == button ? palette::CommentKindChosen : Qt::black);
}
