#pragma once

#include <QString>
#include <functional>
#include <memory>

class LMRDailyWallListModel;

// The way back to a topic's screen from a post it opened: the topic's screen
// shows `topic` and the post goes back to it. False when that screen is gone;
// then whoever asked opens a topic's screen of its own.
using LMRDailyTopicReturn = std::function<bool(const QString& topic)>;

// What the screen showing a daily post offers the post's list and header:
// its comment bar and the input in it, and the way back to the topic's screen
// that opened it, if one did. The screen hands it to the list it makes, the
// list to its header; a list without one does nothing of this.
class LMRDailyDetailOwner {
public:
    virtual ~LMRDailyDetailOwner() = default;
    // The post is on show: the comment bar comes into view.
    virtual void showCommentBar() = 0;
    // A reply: the input takes the focus (if the user may write), is emptied
    // and shows `placeholder`.
    // False when the input did not take the focus (signed out).
    virtual bool beginReply(const QString& placeholder) = 0;
    // The post as the list that opens the screen shows it (its id included):
    // a comment sent on the screen counts from its comment count.
    virtual void setListedPost(const std::shared_ptr<LMRDailyWallListModel>& post) { (void)post; }
    // Given by the list of a topic's screen that opens the screen.
    virtual void setTopicReturn(LMRDailyTopicReturn back) { (void)back; }
    virtual LMRDailyTopicReturn topicReturn() const { return {}; }
};
