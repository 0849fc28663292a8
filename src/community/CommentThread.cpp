/*
 * Holds one item's comments for a detail screen and sends its comment requests as its
 * CommentThreadPolicy allows. Pages arrive through the PagedList m_comments, whose received hook
 * keeps m_heights aligned with the comments by index. pageEnded then turns each answered page into
 * commentsReset or commentsAppended. Sends and reports go through the comments:: functions, and
 * every send ends in a sendAnswered outcome. setItemId bumps m_generation, so a send answered
 * after the item changed still reports its outcome but inserts nothing.
 */
#include "CommentThread.h"

#include "CommunityRequests.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/Session.h"
#include "platform/base/Geometry.h"
#include "platform/base/Images.h"
#include "platform/services/Services.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "shell/Function.h"

namespace community {

namespace {
// Only a comment with a replyModel fills in the quote's image and text; otherwise those stay
// default and the flag built from replyModel is false.
double heightOf(const LMRCommentModel& comment) {
    CommentHeightInput input{comment.image, comment.content, bool(comment.replyModel), {}, {}};
    if (comment.replyModel) {
        input.replyImage = comment.replyModel->image;
        input.replyContent = comment.replyModel->content;
    }
    return Function::commentCellHeight(input, CommentThread::contentWidth(),
                                       CommentThread::replyContentWidth());
}

} // namespace

// On a screen 375 wide this gives 313 for a comment's text and, below, 295 for a quoted reply's,
// the widths heightOf measures against.
double CommentThread::contentWidth() {
    return platform::Screen::width() - 62;
}

double CommentThread::replyContentWidth() {
    return platform::Screen::width() - 80;
}

namespace {
// Any answer to a page leaves the thread idle (a refused one changes
// nothing); only a failed request leaves it failed.
shell::PagedList<LMRCommentModel>::Settings commentPages(const CommentThreadPolicy& policy) {
    shell::PagedList<LMRCommentModel>::Settings settings;
    settings.refused = shell::ListPaging::Refused::StaysIdle;
    // LastIdAndTime keys a next page by both cid and createTime, every other policy by cid alone;
    // a Pages::None thread gets keys too but never asks for a page.
    settings.pagingKeys = policy.pages == CommentThreadPolicy::Pages::LastIdAndTime
                              ? shell::ListPaging::keysOf(&LMRCommentModel::cid, &LMRCommentModel::createTime)
                              : shell::ListPaging::keysOf(&LMRCommentModel::cid);
    return settings;
}
} // namespace

CommentThread::CommentThread(const CommentThreadPolicy& policy, QObject* parent)
    : QObject(parent), m_policy(policy), m_comments([this, policy] {
          auto settings = commentPages(policy);
          settings.received = [this](const QList<LMRCommentModelPtr>& page, bool first) {
              // A first page starts the heights over and a later page appends to them, one per
              // comment in page order, so heightAt(i) matches commentAt(i).
              if (first) m_heights.clear();
              for (const auto& comment : page)
                  m_heights.append(heightOf(*comment));
              // pageEnded reads this to name the appended range: with 20 comments held and a page
              // of 10 added, count() is 30 and commentsAppended(20, 10) follows.
              m_lastPageSize = int(page.size());
          };
          return settings;
      }()) {}

CommentThread::~CommentThread() = default;

void CommentThread::setItemId(const QVariant& itemId) {
    m_itemId = itemId;
    // Sends still in flight captured the old generation, so their answers skip insertComment for
    // this item.
    ++m_generation;
    setReplyTarget({});
    m_comments.clear(); // answers to pages of the item shown before are dropped
    m_heights.clear();
    emit commentsReset();
    // Emits itemShownChanged(false) only if the previous item was shown; the host must call
    // setItemShown(true) again for the new one.
    setItemShown(false);
}

void CommentThread::setItemShown(bool shown) {
    if (m_itemShown == shown) return;
    m_itemShown = shown;
    emit itemShownChanged(shown);
}

double CommentThread::heightAt(int index) const {
    // An index outside the held heights, such as -1 or count(), gets kUnknownHeight (71).
    return index >= 0 && index < m_heights.size() ? m_heights.at(index) : kUnknownHeight;
}

bool CommentThread::shouldLoadMore(const platform::ScrollView& list) const {
    return m_policy.pages != CommentThreadPolicy::Pages::None && m_comments.shouldLoadMore(list);
}

shell::ListPaging::Request CommentThread::pageRequest() const {
    return comments::page(m_itemId, int(m_policy.type), m_policy.rawPageReplies);
}

void CommentThread::loadFirstPage() {
    if (m_policy.pages == CommentThreadPolicy::Pages::None) return;
    m_comments.loadFirstPage(pageRequest(), this,
                             [this](shell::ListPaging::Outcome outcome) { pageEnded(outcome, true); });
}

void CommentThread::loadNextPage() {
    if (m_policy.pages == CommentThreadPolicy::Pages::None) return;
    // With nothing held there is no last row to page from, so the policy chooses between sending
    // the first page's request and sending nothing; activity chooses nothing.
    if (m_comments.isEmpty()) {
        if (m_policy.nextPageWhileEmptySendsFirst) loadFirstPage();
        return;
    }
    m_comments.loadNextPage(pageRequest(), this,
                            [this](shell::ListPaging::Outcome outcome) { pageEnded(outcome, false); });
}

void CommentThread::pageEnded(shell::ListPaging::Outcome outcome, bool first) {
    if (outcome == shell::ListPaging::Outcome::Page) {
        // Only an answered page changes the list: a first page resets it, a next page announces
        // just its own rows, and an empty next page announces nothing; pageFinished follows every
        // outcome.
        if (first)
            emit commentsReset();
        else if (m_lastPageSize > 0)
            emit commentsAppended(count() - m_lastPageSize, m_lastPageSize);
    }
    emit pageFinished();
}

void CommentThread::setReplyTarget(const core::CommentId& cid, const QString& prompt) {
    // A policy without replies, or an empty cid, clears both target and prompt, so a prompt is
    // never kept without a target.
    const bool set = m_policy.replies && !cid.isEmpty();
    const QVariant target = set ? cid.value() : QVariant();
    const QString shown = set ? prompt : QString();
    // Unchanged values emit nothing, so clearing an already clear target, as insertComment and
    // setItemId do, is silent.
    if (target == m_replyTarget && shown == m_replyPrompt) return;
    m_replyTarget = target;
    m_replyPrompt = shown;
    emit replyTargetChanged();
}

void CommentThread::insertComment(const LMRCommentModelPtr& comment) {
    if (!comment) return;
    // The comment and its height both go in at index 0 to keep the two lists aligned.
    m_comments.prepend(comment);
    m_heights.prepend(heightOf(*comment));
    emit commentInserted(0);
    setReplyTarget({});
}

LMRCommentModelPtr CommentThread::sentComment(const LMRCommentModelPtr& comment,
                                              const QString& content) const {
    comment->content = content;
    // The record is filled in place; with nobody signed in, the author fields stay as the server
    // returned them.
    if (const LMRUserInfoModelPtr user = Session::currentUser()) {
        comment->nickName = user->nickName;
        comment->avatar = user->avatar;
        comment->role = user->role;
        comment->uid = user->uid;
    }
    return comment;
}

bool CommentThread::sendText(const QString& text) {
    if (Function::empty(text)) return false;
    // A reply goes out only when the policy allows replies and a target is set; otherwise the
    // empty QVariant makes comments::sendText leave out the reply field.
    const QVariant reply = m_policy.replies && !Function::empty(m_replyTarget) ? m_replyTarget : QVariant();
    const quint64 generation = m_generation;
    auto sent = [this, text, generation](const LMRCommentModelPtr& record) {
        CommentSendOutcome outcome;
        outcome.kind = CommentSendOutcome::Sent;
        outcome.comment = sentComment(record, text);
        // An answer for a previous item still reaches sendAnswered but is not put into this item's
        // list.
        if (generation == m_generation) insertComment(outcome.comment);
        emit sendAnswered(outcome);
    };
    auto failed = [this](const requests::Error& error) {
        // A Failed error becomes a Failed outcome with no message; any other kind is taken as a
        // refusal and its message is passed on as msg.
        if (error.kind == requests::Error::Failed) {
            emit sendAnswered(CommentSendOutcome{CommentSendOutcome::Failed, false, {}, nullptr});
            return;
        }
        CommentSendOutcome outcome;
        outcome.kind = CommentSendOutcome::Refused;
        outcome.msg = error.message;
        emit sendAnswered(outcome);
    };
    comments::sendText(m_itemId, int(m_policy.type), text, reply, m_policy.text, m_policy.rawTextReplies,
                       this, sent, failed);
    return true;
}

void CommentThread::choosePhoto() {
    if (!m_policy.photos || !m_hostView) return;
    using platform::ImagePickerController;
    platform::ViewController* screen = Function::viewController(m_hostView);
    auto* picker = ImagePickerController::fromPhotoLibrary(
        this, [this](ImagePickerController* p, const platform::PickedMedia& media) {
            if (media.mediaType != platform::MediaType::Image || media.originalImage.isNull()) return;
            sendPhoto(media.originalImage); // the library hands pictures over upright
            p->dismiss();
        });
    // The picker goes over the screen of the host view when one is found, else over the host view
    // itself.
    picker->present(screen ? screen->view() : m_hostView.data());
}

void CommentThread::sendPhoto(const QImage& image) {
    if (image.isNull()) return;
    const QByteArray jpeg = platform::Images::jpeg(image, 90);
    if (!jpeg.isEmpty()) sendPhotoData(jpeg);
}

void CommentThread::sendPhotoData(const QByteArray& jpeg) {
    if (!m_policy.photos || jpeg.isEmpty()) return;
    const quint64 generation = m_generation;
    auto sent = [this, generation](const LMRCommentModelPtr& record) {
        CommentSendOutcome outcome;
        outcome.photo = true;
        outcome.kind = CommentSendOutcome::Sent;
        outcome.comment = sentComment(record, QString());
        if (generation == m_generation) insertComment(outcome.comment);
        emit sendAnswered(outcome);
    };
    auto failed = [this](const requests::Error& error) {
        if (error.kind == requests::Error::Failed) {
            emit sendAnswered(CommentSendOutcome{CommentSendOutcome::Failed, true, {}, nullptr});
            return;
        }
        CommentSendOutcome outcome;
        outcome.photo = true;
        outcome.kind = CommentSendOutcome::Refused;
        outcome.msg = error.message;
        emit sendAnswered(outcome);
    };
    emit photoSendStarted(); // before any answer, however soon
    comments::sendPhoto(m_itemId, int(m_policy.type), jpeg, this, sent, failed);
}

void CommentThread::report(const core::CommentId& cid) {
    // An empty cid sends nothing, and comments::report also sends nothing for Report::None.
    if (cid.isEmpty()) return;
    comments::report(cid, int(m_policy.type), m_policy.report, this);
}

} // namespace community
