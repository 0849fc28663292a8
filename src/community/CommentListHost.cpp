/*
 * Connects one section of a list to a CommentThread. The thread's signals become list updates: a
 * reset reloads the list, an appended page inserts rows, and a sent comment inserts one row. Each
 * row is dequeued as a plain or reply cell, depending on whether its comment has a replyModel, and
 * gets a menu trigger. When the trigger fires, the host records the row and its comment, then
 * shows the shared menu with the items set by setMenu over that row. Reply, copy and report act on
 * the comment recorded when the menu opened, not on whatever the row shows later.
 */
#include "CommentListHost.h"

#include "platform/services/Services.h"
#include "platform/ui/MenuController.h"

namespace community {

const QString CommentListHost::kReplyTitle = QStringLiteral("回复");
const QString CommentListHost::kCopyTitle = QStringLiteral("复制");
const QString CommentListHost::kReportTitle = QStringLiteral("举报");
const QString CommentListHost::kCopied = QStringLiteral("已复制");
const QString CommentListHost::kReported = QStringLiteral("已举报");

namespace {
// The object name marks the trigger this host attached, so a reused row finds and keeps its
// trigger instead of stacking a second one.
const QString kTriggerName = QStringLiteral("commentMenuTrigger");
}

QString CommentListHost::replyPlaceholder(const QString& nickName) {
    return QStringLiteral("回复 %1").arg(nickName);
}

// The host is a child of the list, and each signal handler checks the list pointer first, so
// thread signals that arrive after the list has gone do nothing.
CommentListHost::CommentListHost(platform::CollectionView* list, CommentThread* thread, int section)
    : QObject(list), m_list(list), m_thread(thread), m_section(section) {
    connect(thread, &CommentThread::commentsReset, this, [this] {
        if (m_list) m_list->reloadData();
    });
    connect(thread, &CommentThread::commentsAppended, this, [this](int from, int count) {
        if (!m_list) return;
        // For example, from 20 and count 10 inserts items 20 to 29 of m_section.
        QList<platform::IndexPath> paths;
        for (int i = from; i < from + count; ++i)
            paths << platform::IndexPath{m_section, i};
        m_list->insertItems(paths);
    });
    connect(thread, &CommentThread::commentInserted, this, [this](int index) {
        if (m_list) m_list->insertItems({platform::IndexPath{m_section, index}});
    });
}

// Registers both cell classes under their default identifiers; these match the identifiers used by
// cellForItem unless setCellIdentifiers changes them.
void CommentListHost::registerCells(platform::CollectionView* list) {
    registerCells(list, LMRCommentCollectionViewCell::Identifier,
                  LMRReplyCommentCollectionViewCell::Identifier);
}

void CommentListHost::registerCells(platform::CollectionView* list, const QString& plainIdentifier,
                                    const QString& replyIdentifier) {
    list->registerCell<LMRCommentCollectionViewCell>(plainIdentifier);
    list->registerCell<LMRReplyCommentCollectionViewCell>(replyIdentifier);
}

// Identifiers that cellForItem dequeues by; they must have been registered on the same list, for
// example through registerCells(list, plain, reply).
void CommentListHost::setCellIdentifiers(const QString& plainIdentifier, const QString& replyIdentifier) {
    m_plainIdentifier = plainIdentifier;
    m_replyIdentifier = replyIdentifier;
}

int CommentListHost::numberOfItems() const {
    return m_thread ? m_thread->count() : 0;
}

platform::CollectionViewCell* CommentListHost::cellForItem(const platform::IndexPath& indexPath) {
    const LMRCommentModelPtr comment = m_thread ? m_thread->commentAt(indexPath.item) : nullptr;
    // When no comment comes back, the plain cell is used and is given a null model.
    const QString identifier = comment && comment->replyModel ? m_replyIdentifier : m_plainIdentifier;
    // The static_cast requires every cell registered under these identifiers to derive from
    // CommentCellBase.
    auto* cell = static_cast<CommentCellBase*>(m_list->dequeueReusableCell(identifier, indexPath));
    cell->setCommentModel(comment);
    // Runs on every dequeue because rows are reused and the trigger kind may have changed since
    // the row was last shown.
    attachMenuTrigger(cell);
    return cell;
}

QSizeF CommentListHost::sizeForItem(int item) const {
    const double height = m_thread ? m_thread->heightAt(item) : CommentThread::kUnknownHeight;
    // Falls back to the screen width once the list is gone, and to kUnknownHeight when there is no
    // thread.
    return QSizeF(m_list ? m_list->width() : platform::Screen::width(), height);
}

void CommentListHost::scrollViewDidScroll() {
    if (m_list && m_thread && m_thread->shouldLoadMore(*m_list)) m_thread->loadNextPage();
}

void CommentListHost::setMenu(const QList<MenuItem>& items, Trigger trigger) {
    m_items = items;
    m_trigger = trigger;
}

void CommentListHost::attachMenuTrigger(CommentCellBase* cell) {
    if (!cell) return;
    // One trigger per row, of the kind this list asks for.
    const bool longPress = m_trigger == Trigger::LongPress;
    if (auto* held =
            cell->findChild<platform::GestureRecognizer*>(kTriggerName, Qt::FindDirectChildrenOnly)) {
        // A trigger of the kind already asked for is kept; one of the other kind is detached and
        // deleted before the new one is made.
        if (bool(qobject_cast<platform::LongPressGestureRecognizer*>(held)) == longPress) return;
        held->removeFromView();
        delete held;
    }
    QPointer<CommentCellBase> guarded(cell);
    QPointer<CommentListHost> self(this);
    // A long press opens the menu when it begins, while the finger is still down; a tap opens it
    // once the tap ends.
    const auto opening =
        longPress ? platform::GestureRecognizer::State::Began : platform::GestureRecognizer::State::Ended;
    auto action = [self, guarded, opening](platform::GestureRecognizer* recognizer) {
        if (self && guarded && recognizer->state() == opening) self->commentCellTap(guarded);
    };
    platform::GestureRecognizer* recognizer = nullptr;
    if (longPress)
        recognizer = new platform::LongPressGestureRecognizer(action, cell);
    else
        recognizer = new platform::TapGestureRecognizer(action, cell);
    recognizer->setObjectName(kTriggerName);
    recognizer->addToView(cell);
}

void CommentListHost::commentCellTap(CommentCellBase* cell) {
    if (!cell || !cell->commentModel() || !m_list) return;
    // Capturing the comment, its text and its cid here keeps the menu's actions tied to this
    // comment even if the row is reused before an item is chosen.
    m_tapCell = cell;
    m_tapComment = cell->commentModel();
    m_copyCommentString = m_tapComment->content;
    m_reportCommentID = m_tapComment->cid;
    cell->becomeFirstResponder();

    QList<platform::MenuController::Item> items;
    QPointer<CommentListHost> self(this);
    // Menu entries follow the order given to setMenu; a repeated item produces a repeated entry.
    for (MenuItem item : std::as_const(m_items)) {
        switch (item) {
        case MenuItem::Reply:
            items.append({kReplyTitle, [self] {
                              if (self) self->handleCellReply();
                          }});
            break;
        case MenuItem::Copy:
            items.append({kCopyTitle, [self] {
                              if (self) self->handleCellCopy();
                          }});
            break;
        case MenuItem::Report:
            items.append({kReportTitle, [self] {
                              if (self) self->handleCellReport();
                          }});
            break;
        }
    }
    // The row's frame in the list's content, as the list's view shows it.
    const QRect frame = QRect(cell->mapTo(m_list, QPoint(0, 0)), cell->size()).translated(0, kMenuOffset);
    platform::MenuController& menu = platform::MenuController::shared();
    menu.setMenuItems(items);
    menu.setTargetRect(frame, m_list);
    menu.setMenuVisible(true, true);
}

void CommentListHost::handleCellReply() {
    if (!m_tapComment || !m_thread) return;
    const QString prompt = replyPlaceholder(m_tapComment->nickName);
    // With no handler, or one that returns false, the reply stops here: the list does not scroll
    // and no reply target is set.
    if (!m_replyHandler || !m_replyHandler(m_tapComment, prompt)) return;
    if (m_tapCell && m_list) {
        // Scrolls only if the row still has an index path in the list.
        if (const auto path = m_list->indexPathForCell(m_tapCell))
            m_list->scrollToItemAtIndexPath(*path, platform::ScrollPosition::Bottom, true);
    }
    m_thread->setReplyTarget(m_tapComment->cid, prompt);
}

void CommentListHost::handleCellCopy() {
    platform::Services::pasteboard().setString(m_copyCommentString);
    showActionPromptView(kCopied);
}

void CommentListHost::handleCellReport() {
    // The confirmation is shown before the report goes to the thread, and the report uses the cid
    // captured when the menu opened.
    showActionPromptView(kReported);
    if (m_thread) m_thread->report(m_reportCommentID);
}

void CommentListHost::showActionPromptView(const QString& text) {
    // Only while the row still shows the comment whose menu was opened.
    if (m_tapCell && m_tapCell->commentModel() == m_tapComment) m_tapCell->showActionPrompt(text);
}

} // namespace community
