#pragma once

#include "CommentBar.h"
#include "CommentListHost.h"
#include "CommentThread.h"
#include "platform/ui/CollectionView.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"
#include "shell/ListPaging.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <functional>

namespace community {

// A detail list that shows one record in its header and the record's comment
// thread below: it asks for the record through the screen's request, then for
// the first comment page, and keeps the footer, the status and the paging as
// the list scrolls. Every answer goes through one guard: an answer for a
// record that is no longer shown, or one arriving after the list has gone, is
// dropped.
//
// The list stays its own data source and delegate; it holds its record, and
// hands the comment section, the footer and its scrolls to the host.
//
//   m_host = new community::CommentDetailHost(this, community::threads::painting);
//   m_host->load<RecordPtr>(id, request, [this](const RecordPtr& r) { m_record = r; }, success, failure);
class CommentDetailHost : public QObject {
    Q_OBJECT
public:
    enum class Comments {
        // Only once the record has come.
        AfterRecord,
        // Also once a record request has failed (the list then pages the
        // thread on its own), never while the record is awaited.
        UnlessAwaited,
    };

    // How the screen asks for its record: `context` is the reply's context,
    // `ok` takes the record, `notOk` why there is none (the request failed, or
    // the answer was refused or unreadable).
    template <class Record>
    using Request = std::function<void(QObject* context, std::function<void(const Record&)> ok,
                                       std::function<void(const requests::Error& why)> notOk)>;
    template <class Record> using Received = std::function<void(const Record&)>;

    // Made as a child of the list.
    CommentDetailHost(platform::CollectionView* list, const CommentThreadPolicy& policy,
                      Comments comments = Comments::AfterRecord);

    CommentThread* thread() const { return m_thread; }
    CommentListHost* commentList() const { return m_commentList; }

    // Shows the record `itemId`: the list starts over (comments emptied, the
    // footer loading), the record is asked for, and when it comes `held`
    // (the list keeps it), the list reloads, `success` runs (the screen's),
    // then the first comment page is asked for. Without a record the list
    // stops loading and says so (the failure tip, then the line in the empty
    // list; a pull asks again); a failed request also runs `failure`, a
    // refused one asks for no comments. A first comment page that goes
    // unanswered under the record is told the same way, the line below it.
    template <class Record>
    void load(const QVariant& itemId, Request<Record> request, Received<Record> held,
              Received<Record> success, std::function<void()> failure) {
        m_reload = [this, itemId, request, held, success, failure] {
            this->load<Record>(itemId, request, held, success, failure);
        };
        const quint64 load = begin(itemId);
        request(
            this,
            [this, load, held, success](const Record& record) {
                if (load != m_loads) return;
                held(record);
                recordArrived([&] {
                    if (success) success(record);
                });
            },
            [this, load, failure](const requests::Error& why) {
                if (load != m_loads) return;
                recordFailed(why, failure);
            });
    }

    QVariant itemId() const { return m_itemId; }
    // 1 while the record is awaited, 3 when none came (and no comment page
    // was asked for since), else the comment pages' status.
    LoadState requestStatus() const;
    bool noMore() const { return m_thread->paging().noMore(); }

    // The first (false) or next (true) page of comments, when comments may
    // be asked for.
    void loadComments(bool more);
    // A comment sent, put at the top; the reply target ends.
    void addComment(const LMRCommentModelPtr& comment);

    // The list's footer, from its supplementary view, and its state:
    // running while the record or a page of comments is out, else stopped.
    void setFooter(LMRLoadingFooterCollectionReusableView* footer);
    LMRLoadingFooterCollectionReusableView* footer() const { return m_footer; }
    void showFooterState();
    // Call on every scroll: the next page near the end of the list.
    void scrolled();

    // The bar under the screen's list, made on the screen's view: sends go to
    // this thread, and the list's inset follows the keyboard. It takes
    // comments only once the record has come (none while it is awaited or
    // after it failed).
    CommentBar* makeBar(const CommentBar::Settings& settings, QWidget* screenView);

private:
    quint64 begin(const QVariant& itemId);
    void recordArrived(const std::function<void()>& tellScreen);
    void recordFailed(const requests::Error& why, const std::function<void()>& failure);
    void commentsPageFinished();
    bool commentsAllowed() const;

    QPointer<platform::CollectionView> m_list;
    CommentThread* m_thread;
    CommentListHost* m_commentList;
    Comments m_comments;
    QVariant m_itemId;
    bool m_hasRecord = false;
    bool m_commentsAsked = false;
    bool m_recordRefused = false; // answered without a record: no comments are asked for
    shell::ListPaging::Status m_recordStatus = shell::ListPaging::Idle;
    quint64 m_loads = 0; // records asked for so far: an answer for an earlier one is dropped
    bool m_firstCommentsOut = false;
    QPointer<LMRLoadingFooterCollectionReusableView> m_footer;
    // The last record asked for, asked again by a pull after a failure.
    std::function<void()> m_reload;
    shell::LoadFailureNotice m_notice;
};

} // namespace community
