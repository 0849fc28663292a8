#pragma once

#include "CommunityRequests.h"
#include "LMRCommentModel.h"
#include "core/RequestLayer.h"
#include "shell/ListPaging.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace community {

// How one kind of detail screen speaks the comment requests. The hosts pick
// one of the constants below.
struct CommentThreadPolicy {
    enum class Pages { None, LastId, LastIdAndTime };
    using Write = requests::Write;
    using Report = comments::Report;

    LMRContentType type = LMRContentTypePainting;
    Pages pages = Pages::None;
    // A next page asked for while the thread is empty: the first page's
    // request, or (false) nothing at all.
    bool nextPageWhileEmptySendsFirst = true;
    // Page replies are read whatever their content type says.
    bool rawPageReplies = false;
    Write text = Write::Plain;
    // The answer to a text comment is read whatever its content type says.
    bool rawTextReplies = false;
    bool replies = false;
    bool photos = false;
    Report report = Report::None;
};

namespace threads {
using P = CommentThreadPolicy;
inline constexpr P painting{.type = LMRContentTypePainting,
                            .pages = P::Pages::LastIdAndTime,
                            .replies = true,
                            .photos = true,
                            .report = P::Report::Plain};
inline constexpr P dailyDetail{.type = LMRContentTypeDaily,
                               .pages = P::Pages::LastIdAndTime,
                               .text = P::Write::Protected,
                               .rawTextReplies = true,
                               .replies = true,
                               .photos = true,
                               .report = P::Report::Protected};
inline constexpr P dailyQuickComment{.type = LMRContentTypeDaily, .text = P::Write::Protected};
inline constexpr P activity{.type = LMRContentTypeActivity,
                            .pages = P::Pages::LastId,
                            .nextPageWhileEmptySendsFirst = false,
                            .rawPageReplies = true,
                            .replies = true,
                            .photos = true,
                            .report = P::Report::PlainWithCommonParameters};
inline constexpr P newsArticle{.type = LMRContentTypeNews};
inline constexpr P album{.type = LMRContentTypePainting};
} // namespace threads

// How a send ended, for the host's own steps (its send button, its input,
// cached lists).
struct CommentSendOutcome {
    enum Kind { Sent, Refused, Failed };
    Kind kind = Failed;
    bool photo = false;
    QString msg;                // the server's text of a refusal
    LMRCommentModelPtr comment; // the comment inserted, when sent
};

// The comments of one item: its pages, the comments held with their cell
// heights, the reply target, and the sends and reports of its host's kind.
// The host's list follows the signals. Made as a child of the host, it goes
// with it: an answer that arrives afterwards touches nothing.
class CommentThread : public QObject {
    Q_OBJECT
public:
    static constexpr double kUnknownHeight = 71;
    // Text widths of a comment and of a quote, from the screen's width.
    static double contentWidth();
    static double replyContentWidth();

    explicit CommentThread(const CommentThreadPolicy& policy, QObject* parent = nullptr);
    ~CommentThread() override;

    const CommentThreadPolicy& policy() const { return m_policy; }
    LMRContentType type() const { return m_policy.type; }

    // The item the comments belong to, sent as `id` (a number or a text, as
    // the host holds it). Setting it empties the thread: answers to requests
    // made for the previous item are dropped.
    QVariant itemId() const { return m_itemId; }
    void setItemId(const QVariant& itemId);
    // Whether the item has loaded and is on the host's screen: the comment
    // bar takes comments only then, so that nothing is sent about an item
    // the user never saw (still awaited, or failed to load). A new item is
    // not shown until its host says so.
    bool itemShown() const { return m_itemShown; }
    void setItemShown(bool shown);
    // A view inside the host's screen: the photo picker is shown over its
    // screen.
    void setHostView(QWidget* view) { m_hostView = view; }

    // Held comments and their heights (same index).
    const QList<LMRCommentModelPtr>& comments() const { return m_comments.items(); }
    int count() const { return m_comments.count(); }
    LMRCommentModelPtr commentAt(int index) const { return m_comments.at(index); }
    double heightAt(int index) const;

    // Pages: the list state (1 loading, 2 idle, 3 failed) and the end flag.
    const shell::ListPaging& paging() const { return m_comments; }
    bool shouldLoadMore(const platform::ScrollView& list) const;
    void loadFirstPage();
    void loadNextPage();

    // The `cid` of the comment being answered; empty when none. The prompt
    // ("回复 X") is kept with it, so that the bar shows the one exactly while
    // the other is set. A comment put at the top ends the answer.
    QVariant replyTarget() const { return m_replyTarget; }
    QString replyPrompt() const { return m_replyPrompt; }
    void setReplyTarget(const core::CommentId& cid, const QString& prompt = QString());

    // Sends a text comment (a reply while a target is set). False when
    // nothing was sent: an empty text.
    bool sendText(const QString& text);
    // Opens the photo library picker, offering all it has, over the host's
    // screen. A still picture picked is sent and closes it; anything else is
    // ignored and the picker stays open.
    void choosePhoto();
    // Sends a still picture as a photo comment.
    void sendPhoto(const QImage& image);
    // The JPEG of a photo comment; photoSendStarted() tells that it went.
    void sendPhotoData(const QByteArray& jpeg);
    // Reports a comment; its answer changes nothing.
    void report(const core::CommentId& cid);

    // Puts a comment at the top with its height (a sent comment, text or
    // photo) and clears the reply target.
    void insertComment(const LMRCommentModelPtr& comment);

signals:
    // The held comments were replaced (a first page, a new item).
    void commentsReset();
    // `count` comments were appended from `from` on (a next page).
    void commentsAppended(int from, int count);
    // A comment was put at `index` (a sent one, at 0).
    void commentInserted(int index);
    // A page request ended: answered or failed.
    void pageFinished();
    // The reply target (and its prompt) was set or cleared.
    void replyTargetChanged();
    // The item became shown, or stopped being (a new item).
    void itemShownChanged(bool shown);
    // A photo comment went out; its answer follows in sendAnswered().
    void photoSendStarted();
    // How a send ended. The thread shows nothing of it: the host's screen
    // does (the comment bar: its send button, a refusal's alert, a photo's
    // loading view).
    void sendAnswered(const community::CommentSendOutcome& outcome);

private:
    shell::ListPaging::Request pageRequest() const;
    void pageEnded(shell::ListPaging::Outcome outcome, bool first);
    LMRCommentModelPtr sentComment(const LMRCommentModelPtr& comment, const QString& content) const;

    CommentThreadPolicy m_policy;
    QVariant m_itemId;
    bool m_itemShown = false;
    QPointer<QWidget> m_hostView;
    shell::PagedList<LMRCommentModel> m_comments;
    QList<double> m_heights;
    int m_lastPageSize = 0;
    quint64 m_generation = 0;
    QVariant m_replyTarget;
    QString m_replyPrompt;
};

} // namespace community

Q_DECLARE_METATYPE(community::CommentSendOutcome)
