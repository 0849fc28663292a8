#pragma once

#include "CommentCells.h"
#include "CommentThread.h"
#include "platform/ui/CollectionView.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

namespace community {

// What every list that shows a comment thread shares: its two cells and
// their sizes, following the thread's changes, asking for the next page near
// the end, and the comment menu ("回复", "复制", "举报") with its prompt on the
// row. The list stays its own data source and delegate and asks this helper
// for the comment items of its comment section.
class CommentListHost : public QObject {
    Q_OBJECT
public:
    enum class MenuItem { Reply, Copy, Report };
    enum class Trigger { Tap, LongPress };
    // The host focuses its input, empties it and shows the placeholder.
    // It answers whether the input took the focus (not when the sign-in
    // screen came up instead): only then is the comment the reply target.
    using ReplyHandler = std::function<bool(const LMRCommentModelPtr& comment, const QString& placeholder)>;

    static constexpr int kMenuOffset = 25; // the menu points at the row's frame moved down this far
    static const QString kReplyTitle;
    static const QString kCopyTitle;
    static const QString kReportTitle;
    static const QString kCopied;
    static const QString kReported;
    static QString replyPlaceholder(const QString& nickName);

    // Made as a child of the list; the thread is the host's.
    CommentListHost(platform::CollectionView* list, CommentThread* thread, int section = 0);

    static void registerCells(platform::CollectionView* list);
    // A list whose rows go by its own reuse identifiers registers the two
    // cells under them and tells the helper.
    static void registerCells(platform::CollectionView* list, const QString& plainIdentifier,
                              const QString& replyIdentifier);
    void setCellIdentifiers(const QString& plainIdentifier, const QString& replyIdentifier);

    platform::CollectionView* list() const { return m_list; }
    CommentThread* thread() const { return m_thread; }

    // Data source and layout of the comment section.
    int numberOfItems() const;
    platform::CollectionViewCell* cellForItem(const platform::IndexPath& indexPath);
    QSizeF sizeForItem(int item) const;
    // Call on every scroll: asks for the next page near the end of the list.
    void scrollViewDidScroll();

    // The menu: which items (in this order) and what opens it. A tap on a row
    // by default; rows of another kind get the trigger with attachMenuTrigger.
    void setMenu(const QList<MenuItem>& items, Trigger trigger);
    void setReplyHandler(ReplyHandler handler) { m_replyHandler = std::move(handler); }
    void attachMenuTrigger(CommentCellBase* cell);

    // What the trigger does: remembers the row, its text and its id, and
    // shows the menu on it.
    void commentCellTap(CommentCellBase* cell);
    CommentCellBase* tapCell() const { return m_tapCell; }
    QString copyCommentString() const { return m_copyCommentString; }
    core::CommentId reportCommentID() const { return m_reportCommentID; }

    void handleCellReply();
    void handleCellCopy();
    void handleCellReport();
    // The prompt on the remembered row.
    void showActionPromptView(const QString& text);

private:
    QPointer<platform::CollectionView> m_list;
    QPointer<CommentThread> m_thread;
    int m_section;
    QList<MenuItem> m_items{MenuItem::Reply, MenuItem::Copy, MenuItem::Report};
    Trigger m_trigger = Trigger::Tap;
    ReplyHandler m_replyHandler;
    QString m_plainIdentifier = LMRCommentCollectionViewCell::Identifier;
    QString m_replyIdentifier = LMRReplyCommentCollectionViewCell::Identifier;

    QPointer<CommentCellBase> m_tapCell;
    LMRCommentModelPtr m_tapComment;
    QString m_copyCommentString;
    core::CommentId m_reportCommentID;
};

} // namespace community
