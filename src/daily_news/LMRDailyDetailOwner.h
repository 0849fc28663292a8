#pragma once

#include <QString>
#include <memory>

class QWidget;
class LMRDailyWallListModel;

// What the screen showing a daily post offers the post's list and header:
// its comment bar and the input in it. Found from a view through the screen
// that owns it; a view on a screen that offers none does nothing of this.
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

    static LMRDailyDetailOwner* of(const QWidget* view);
};
