#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <QRect>
#include <QString>

// Share types of the two messaging targets.
enum LMRShareType {
    LMRShareTypePicture = 0, // chat: a picture message; timeline: the rendered share card
    LMRShareTypeWebPage = 3, // a web-page message
};

// The share panel: a full-screen view whose three targets (messaging chat,
// messaging timeline, microblog) fly in from below the screen when it is laid
// out. A target's tap shares through the social-sharing service and leaves
// the panel up; a tap on the panel itself flies the targets out and removes
// it. Without the messaging app only the microblog target shows, centred.
class LMRSharedView : public platform::View {
    Q_OBJECT
public:
    static LMRSharedView* instanceLMRSharedView();

    void sinaImageURL(const QString& imageURL, const QString& title);
    void wechatSessionImageURL(const QString& imageURL, const QString& url, const QString& title, int type);
    void wechatFriendImageURL(const QString& imageURL, const QString& url, const QString& title, int type);
    // What the timeline's share card prints under the picture.
    void setAvatarURL(const QString& url) { m_avatarURL = url; }
    void setNickname(const QString& nickname) { m_nickname = nickname; }
    void setContent(const QString& content) { m_content = content; }

    // Adds the panel over the screen's navigation controller's view (the
    // screen's own view when it has none) and shows it.
    void showOver(platform::ViewController* screen);

    void wechatSessionTap();
    void wechatFriendTap();
    void sinaTap();
    void tapViewAction();
    // One layout pass: the targets go below the screen and fly in again.
    void layoutSubviews();

    platform::Button* wechatSessionBtn() const { return m_wechatSessionBtn; }
    platform::Button* wechatFriendBtn() const { return m_wechatFriendBtn; }
    platform::Button* sinaBtn() const { return m_sinaBtn; }
    platform::Label* wechatSessionLabel() const { return m_wechatSessionLabel; }
    platform::Label* wechatFriendLabel() const { return m_wechatFriendLabel; }
    platform::Label* sinaLabel() const { return m_sinaLabel; }

    QString WSsharedImageURL() const { return m_WSsharedImageURL; }
    QString WSsharedURL() const { return m_WSsharedURL; }
    QString WSsharedTitle() const { return m_WSsharedTitle; }
    int WStype() const { return m_WStype; }
    QString WFsharedImageURL() const { return m_WFsharedImageURL; }
    QString WFsharedURL() const { return m_WFsharedURL; }
    QString WFsharedTitle() const { return m_WFsharedTitle; }
    int WFtype() const { return m_WFtype; }
    QString SWsharedImageURL() const { return m_SWsharedImageURL; }
    QString SWsharedTitle() const { return m_SWsharedTitle; }
    QString avatarURL() const { return m_avatarURL; }
    QString nickname() const { return m_nickname; }
    QString content() const { return m_content; }

    // Where the targets stand when the panel is laid out.
    static QRect designedFrame(int target);
    static constexpr int kTargetSize = 60;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    explicit LMRSharedView(QWidget* parent = nullptr);
    void shareCard();

    QPointer<platform::Button> m_wechatSessionBtn, m_wechatFriendBtn, m_sinaBtn;
    QPointer<platform::Label> m_wechatSessionLabel, m_wechatFriendLabel, m_sinaLabel;

    QString m_WSsharedImageURL, m_WSsharedURL, m_WSsharedTitle;
    int m_WStype = 0;
    QString m_WFsharedImageURL, m_WFsharedURL, m_WFsharedTitle;
    int m_WFtype = 0;
    QString m_SWsharedImageURL, m_SWsharedTitle;
    QString m_avatarURL, m_nickname, m_content;

    QRect m_wechatSessionFrame, m_wechatFriendFrame, m_sinaFrame;
    int m_wechatSessionOriginY = 0, m_wechatFriendOriginY = 0, m_sinaOriginY = 0;
    bool m_laidOut = false;
    bool m_leaving = false;
};
