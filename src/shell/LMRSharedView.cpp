/*
 * Runs the share panel. The constructor builds each target's button and caption from one table,
 * and the three setters store what each target posts. layoutSubviews runs on the first show and on
 * every resize while visible. It parks the buttons below the screen, springs them back to their
 * laid-out places and then fades the captions in. A target's tap sets the social service's share
 * defaults and posts. The timeline's picture share first loads the picture and the avatar and
 * renders a share card. tapViewAction moves the buttons above the screen, fades the panel out and
 * removes it.
 */
#include "LMRSharedView.h"

#include "LMRSharedMaskView.h"
#include "LMRWindowLoadingView.h"
#include "Palette.h"
#include "platform/base/Geometry.h"
#include "platform/base/ImageLoader.h"
#include "platform/base/Images.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewAnimation.h"

#include <memory>

using platform::ViewAnimation;

namespace {

enum Target { Session, Friend, Sina };

constexpr int kTargetTop = 470;
constexpr int kLabelGap = 8;
constexpr int kLabelHeight = 18;
// These are the horizontal centres of the chat, timeline and microblog buttons, in the order of
// the Target values and of the constructor's table.
constexpr int kTargetCentres[] = {68, 187, 306};
constexpr qreal kDamping = 0.7;
constexpr qreal kVelocity = 0.2;

// A 90-wide caption is centred under the button, 8 below it. For designedFrame(0), (38, 470, 60,
// 60), center().x() is 67 and bottom() is 529, so the caption is at (23, 538, 90, 18).
QRect labelFrameFor(const QRect& button) {
    const int width = 90;
    return QRect(button.center().x() + 1 - width / 2, button.bottom() + 1 + kLabelGap, width, kLabelHeight);
}

} // namespace

QRect LMRSharedView::designedFrame(int target) {
    // target must be 0, 1 or 2, since it indexes kTargetCentres directly. Target 1 gives (157,
    // 470, 60, 60).
    return QRect(kTargetCentres[target] - kTargetSize / 2, kTargetTop, kTargetSize, kTargetSize);
}

LMRSharedView* LMRSharedView::instanceLMRSharedView() {
    return new LMRSharedView;
}

LMRSharedView::LMRSharedView(QWidget* parent) : platform::View(parent) {
    setBackgroundColor(palette::Frosted);
    const struct {
        const char* image;
        const char* title;
        QPointer<platform::Button>* button;
        QPointer<platform::Label>* label;
        void (LMRSharedView::*action)();
    } targets[] = {
        {"share-wechat-session", "微信好友", &m_wechatSessionBtn, &m_wechatSessionLabel,
         &LMRSharedView::wechatSessionTap},
        {"share-wechat-timeline", "朋友圈", &m_wechatFriendBtn, &m_wechatFriendLabel,
         &LMRSharedView::wechatFriendTap},
        {"share-weibo", "新浪微博", &m_sinaBtn, &m_sinaLabel, &LMRSharedView::sinaTap},
    };
    // i follows the table's order, so each button gets the designed frame of its own target.
    int i = 0;
    for (const auto& t : targets) {
        auto* button = new platform::Button(this);
        button->setImage(platform::Images::named(QString::fromLatin1(t.image)));
        button->setGeometry(designedFrame(i));
        connect(button, &platform::Button::clicked, this, t.action);
        auto* label = new platform::Label(QString::fromUtf8(t.title), this);
        label->setFont(palette::systemFont(palette::TextSize::Caption));
        label->setTextColor(palette::TextMedium);
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(labelFrameFor(designedFrame(i)));
        // Captions start transparent; each fades in only after its button's spring finishes.
        platform::setAlpha(label, 0);
        *t.button = button;
        *t.label = label;
        ++i;
    }
    // A tap anywhere on the panel dismisses it.
    auto* tap = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { tapViewAction(); });
    tap->addToView(this);
    // The panel is sized to the screen from the start; showOver sets the same frame again.
    resize(platform::Screen::bounds().size());
}

void LMRSharedView::sinaImageURL(const QString& imageURL, const QString& title) {
    m_SWsharedImageURL = imageURL;
    m_SWsharedTitle = title;
}

void LMRSharedView::wechatSessionImageURL(const QString& imageURL, const QString& url, const QString& title,
                                          int type) {
    m_WSsharedImageURL = imageURL;
    m_WSsharedURL = url;
    m_WSsharedTitle = title;
    m_WStype = type;
}

void LMRSharedView::wechatFriendImageURL(const QString& imageURL, const QString& url, const QString& title,
                                         int type) {
    m_WFsharedImageURL = imageURL;
    m_WFsharedURL = url;
    m_WFsharedTitle = title;
    m_WFtype = type;
}

void LMRSharedView::showOver(platform::ViewController* screen) {
    // A null screen leaves the panel unshown.
    if (!screen) return;
    platform::NavigationController* nav = screen->navigationController();
    QWidget* host = nav ? nav->view() : screen->view();
    // raise after setParent puts the panel above the host's other children.
    setParent(host);
    setGeometry(platform::Screen::bounds());
    raise();
    show();
}

void LMRSharedView::resizeEvent(QResizeEvent* event) {
    platform::View::resizeEvent(event);
    // A hidden panel is not laid out on resize; showEvent does its first layout instead.
    if (isVisible()) layoutSubviews();
}

void LMRSharedView::showEvent(QShowEvent* event) {
    platform::View::showEvent(event);
    // Later shows do not run layout again; only resizes while visible do.
    if (!m_laidOut) layoutSubviews();
}

void LMRSharedView::layoutSubviews() {
    m_laidOut = true;
    platform::Button* buttons[] = {m_wechatSessionBtn, m_wechatFriendBtn, m_sinaBtn};
    QRect* targets[] = {&m_wechatSessionFrame, &m_wechatFriendFrame, &m_sinaFrame};
    int* originYs[] = {&m_wechatSessionOriginY, &m_wechatFriendOriginY, &m_sinaOriginY};

    // The laid-out places, then each target below the screen.
    for (int i = 0; i < 3; ++i) {
        // Running springs are stopped first, so none of them moves a button after the frame is
        // reset here.
        ViewAnimation::removeAnimations(buttons[i]);
        platform::setFrame(buttons[i], designedFrame(i));
        *targets[i] = platform::frame(buttons[i]);
        *originYs[i] = targets[i]->y();
        // The button is parked 100 below the screen's bottom. Its stored frame keeps the laid-out
        // x, and the y is restored further down.
        targets[i]->moveTop(platform::Screen::height() + 100);
        platform::setFrame(buttons[i], *targets[i]);
    }
    const bool weChat = platform::Services::social().isWeChatInstalled();
    m_wechatSessionBtn->setVisible(weChat);
    m_wechatSessionLabel->setVisible(weChat);
    m_wechatFriendBtn->setVisible(weChat);
    m_wechatFriendLabel->setVisible(weChat);
    // Without the messaging app, both the microblog button and its caption move to the horizontal
    // centre. This happens before the y is restored, so the centred frame is also the one the
    // spring lands on.
    if (!weChat) {
        m_sinaFrame.moveLeft((platform::Screen::width() - m_sinaFrame.width()) / 2);
        platform::setFrame(m_sinaBtn, m_sinaFrame);
        QRect label = platform::frame(m_sinaLabel);
        label.moveLeft((platform::Screen::width() - label.width()) / 2);
        platform::setFrame(m_sinaLabel, label);
    }
    // The stored frames now hold the laid-out places, which tapViewAction later moves again.
    for (int i = 0; i < 3; ++i)
        targets[i]->moveTop(*originYs[i]);

    // The timeline button lands first (280 ms), then chat (360 ms), then the microblog (450 ms).
    const int durations[] = {360, 280, 450};
    platform::Label* labels[] = {m_wechatSessionLabel, m_wechatFriendLabel, m_sinaLabel};
    for (int i = 0; i < 3; ++i) {
        QPointer<platform::Label> label = labels[i];
        ViewAnimation::animateSpring(
            durations[i], 0, kDamping, kVelocity,
            [button = buttons[i], target = *targets[i]] { platform::setFrame(button, target); },
            [label](bool) {
                // A caption deleted during the spring gets no fade.
                if (label)
                    ViewAnimation::animate(
                        150, [label] { platform::setAlpha(label, 1); }, {}, label);
            },
            label);
    }
}

void LMRSharedView::tapViewAction() {
    // The targets leave upward, to 50 above the screen's top.
    m_wechatSessionFrame.moveTop(-50);
    m_wechatFriendFrame.moveTop(-50);
    m_sinaFrame.moveTop(-50);
    ViewAnimation::animate(
        300, 0, platform::AnimationCurve::EaseInOut, [this] { platform::setAlpha(this, 0); },
        [this](bool finished) {
            // The panel is removed only when the fade completes.
            if (finished) removeFromSuperview();
        },
        this);
    const struct {
        platform::Button* button;
        QRect target;
        int duration;
    } exits[] = {{m_wechatSessionBtn, m_wechatSessionFrame, 550},
                 {m_wechatFriendBtn, m_wechatFriendFrame, 400},
                 {m_sinaBtn, m_sinaFrame, 750}};
    for (const auto& e : exits)
        ViewAnimation::animateSpring(
            e.duration, 0, kDamping, kVelocity,
            [button = e.button, target = e.target] { platform::setFrame(button, target); });
}

void LMRSharedView::wechatSessionTap() {
    platform::SocialService& social = platform::Services::social();
    // A chat share sends a picture message only for LMRShareTypePicture. Every other type,
    // including 3, sends a web page with the stored link.
    social.shareDefaults().weChatMessageKind = m_WStype == LMRShareTypePicture
                                                   ? platform::ShareMessageKind::Picture
                                                   : platform::ShareMessageKind::WebPage;
    social.shareDefaults().weChatSessionUrl = m_WSsharedURL;
    social.post({{platform::ShareTarget::WeChatSession}, m_WSsharedTitle, QImage(), m_WSsharedImageURL});
}

void LMRSharedView::wechatFriendTap() {
    platform::SocialService& social = platform::Services::social();
    // Types other than 0 and 3 make the timeline tap do nothing.
    if (m_WFtype == LMRShareTypeWebPage) {
        social.shareDefaults().weChatMessageKind = platform::ShareMessageKind::WebPage;
        social.shareDefaults().weChatTimelineUrl = m_WFsharedURL;
        social.post({{platform::ShareTarget::WeChatTimeline}, m_WFsharedTitle, QImage(), m_WFsharedImageURL});
    } else if (m_WFtype == LMRShareTypePicture) {
        shareCard();
    }
}

void LMRSharedView::shareCard() {
    platform::Services::social().shareDefaults().weChatMessageKind = platform::ShareMessageKind::Picture;
    LMRWindowLoadingView* loading = LMRWindowLoadingView::instanceWindowLoadingView();
    // The overlay is put on the panel's host, not on the panel, so it stays up if the panel is
    // removed while the pictures load.
    if (QWidget* host = parentWidget()) loading->setParent(host);
    loading->show(QStringLiteral("获取图片"));

    // The panel may be dismissed while the pictures load: the chain holds
    // what it needs and lives as long as the overlay.
    const QPointer<LMRWindowLoadingView> overlay = loading;
    // The texts are copied by value, so the callbacks do not read the panel, which may already be
    // gone.
    const QString avatarURL = m_avatarURL, nickname = m_nickname, content = m_content,
                  title = m_WFsharedTitle;
    platform::ImageLoader::shared().load(
        QUrl(m_WFsharedImageURL), {},
        [overlay, avatarURL, nickname, content, title](const QImage& picture,
                                                       const platform::ImageLoadError&) {
            if (!overlay) return;
            // Either a failed load or a picture with no width ends the share with a failure
            // message.
            if (picture.isNull() || picture.width() <= 0) {
                // Without a picture there is no card to post.
                overlay->hideFailure(QStringLiteral("获取图片失败"));
                return;
            }
            // The card has no parent; the shared_ptr copied into the avatar callback keeps it
            // alive until that callback has run, then deletes it.
            std::shared_ptr<LMRSharedMaskView> card(LMRSharedMaskView::instanceLMRSharedMaskView());
            card->fill(picture, nickname, content);
            platform::ImageLoader::shared().load(
                QUrl(avatarURL), {},
                [overlay, card, title](const QImage& avatar, const platform::ImageLoadError&) {
                    // The card is posted even if the avatar fails to load: a null avatar leaves
                    // the placeholder circle.
                    card->setAvatar(avatar);
                    const QImage image = card->render();
                    // The overlay goes away before the post, so it does not stay over whatever the
                    // social service shows.
                    if (overlay) overlay->removeFromSuperview();
                    platform::Services::social().post(
                        {{platform::ShareTarget::WeChatTimeline}, title, image, QString()});
                },
                overlay);
        },
        overlay);
}

void LMRSharedView::sinaTap() {
    platform::SocialService& social = platform::Services::social();
    // The microblog share passes its text and picture link through the share defaults, which the
    // editor reads.
    social.shareDefaults().shareText = m_SWsharedTitle;
    social.shareDefaults().pictureResourceUrl = m_SWsharedImageURL;
    platform::ViewController* owner = platform::ViewController::viewControllerOf(this);
    // The editor opens over the panel's owning screen's view, or over its window when the panel
    // has no owner.
    social.openSinaWeiboEditor(owner ? owner->view() : window());
}
