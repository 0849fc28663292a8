#pragma once

#include "CommentThread.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/View.h"

#include <QColor>
#include <QMetaObject>
#include <QPointer>
#include <memory>

class LMRCommonLoadingView;

namespace platform {
class Button;
class ScrollView;
class TapGestureRecognizer;
class TextView;
} // namespace platform

namespace community {

// The comment bar pinned under a detail screen's list: a text view that grows
// with its text, a send button and, where the screen offers it, a photo
// button. It sits on the keyboard while the keyboard shows, lifting the
// list's bottom inset with it, and a tap anywhere on the screen then ends
// editing. Editing asks for a signed-in user first; Return sends instead of
// breaking the line. What is sent, where and how it is answered is the
// thread's; the bar shows how it went: the send button's states, a refused
// text's alert, and a photo send's loading view over the screen. The bar is
// disabled, and sends nothing, while the thread's item is not shown (still
// loading, or it failed to load): CommentThread::itemShown.
//
// Screens differ in a few points, given as Settings: texts, the list's inset,
// whether the bar grows, its spacing, and, instead of the send button alone,
// two button groups that change over with the text (the screen's own buttons
// and the photo button while the text is empty, the send button while it is
// not).
//
//   m_bar = new community::CommentBar(m_thread, {}, view());   // in viewDidLoad
//   m_bar->setList(m_list);
//   m_bar->screenWillAppear();  /  m_bar->screenWillDisappear();
//   m_bar->layoutInParent();    // in viewDidLayoutSubviews
class CommentBar : public platform::View {
    Q_OBJECT
public:
    struct Settings {
        bool photoButton = true;
        // A picture for the photo button instead of its title.
        QString photoImage;
        // The placeholder until the first comment went out; after that it
        // is always kPlaceholder.
        QString placeholder = kPlaceholder;
        QString sendingTitle = kSendingTitle;
        // The send button's title for 2 s after a failed send.
        QString failedTitle = QStringLiteral("请重试");
        // Titles shown for 2 s after a comment went out or was refused;
        // empty: "发送" at once.
        QString sentTitle;
        QString refusedTitle;
        // After a comment went out the button stays disabled until the user
        // types again; or (false) it is enabled and editing ends.
        bool disabledAfterSend = true;
        // Editing ends when a comment is sent, or (false) the keyboard stays
        // until the answer.
        bool endEditingOnSend = true;
        // When set, the send title takes the active colour while the button
        // is enabled and the idle one otherwise.
        QColor activeSendColor;
        QColor idleSendColor;
        // Added to the keyboard's height in the list's bottom inset.
        int keyboardGap = kKeyboardGap;
        // The bar grows with its text, up to kMaxContentHeight of content.
        bool growsWithText = true;
        // While the keyboard shows, a clear view over the screen above the
        // bar takes the tap that ends editing: for content that would take
        // the tap itself, such as a web page.
        bool tapCover = false;
        // Spacing: between the bar's edges, text and buttons; above and
        // below the text; the send button's width.
        int margin = 8;
        int textMargin = 5;
        int sendWidth = 50;
        // A 1-pt line along the top edge, when set.
        QColor topLineColor;
        // The two button groups, swapping on text changes, instead of a send
        // button enabled by the text.
        bool buttonGroups = false;
    };

    static const QString kPlaceholder;
    static const QString kSend;
    static const QString kSendingTitle;
    static constexpr int kHeight = 44;
    static constexpr int kMaxContentHeight = 83;
    static constexpr double kFailedSeconds = 2;
    static constexpr int kKeyboardGap = 44; // added to the keyboard's height in the list's inset
    static constexpr int kActionSide = 36;  // a button of the action group
    static constexpr int kGroupFadeMs = 500;
    static constexpr double kPhotoLoadingDelay = 0.1; // seconds before a photo send shows its loading view
    static const QString kPhotoSending;
    static const QString kPhotoSent;
    static const QString kPhotoRefusedFormat;
    static const QString kPhotoFailed;

    // Made on the screen's view, which it spans at the bottom.
    CommentBar(CommentThread* thread, const Settings& settings, QWidget* screenView);
    ~CommentBar() override;

    CommentThread* thread() const { return m_thread; }
    platform::TextView* textView() const { return m_textView; }
    platform::Button* sendBtn() const { return m_sendBtn; }
    platform::Button* photoBtn() const { return m_photoBtn; }
    // With button groups: the group shown while the text is empty, and the
    // one holding the send button.
    platform::View* actionView() const { return m_actionView; }
    platform::View* sendView() const { return m_sendView; }
    // A button of the screen's own in the action group, before the photo
    // button.
    platform::Button* addActionButton(const QString& image);
    // The height and the distance from the bottom of the screen's view.
    int barHeight() const { return m_barHeight; }
    int barBottom() const { return m_barBottom; }
    bool tapToDismissInstalled() const;

    // The list whose bottom inset follows the keyboard.
    void setList(platform::ScrollView* list) { m_list = list; }
    // The screen's appearance: the keyboard's movements and the text's
    // growth are followed only while it is shown.
    void screenWillAppear();
    void screenWillDisappear();
    // Puts the bar at the bottom of the screen's view.
    void layoutInParent();

    // Whether the thread's item is there to be commented on: loaded and
    // shown. The bar is enabled exactly then.
    bool acceptsComments() const;
    // Sends the text (nothing for an empty one, or while the bar does not
    // accept comments).
    void sendComment();
    void sendPhotoTap();
    // Focuses the text for an answer (the sign-in test applies), empties it
    // and shows `placeholder`; false when the text did not take the focus
    // (also while the bar does not accept comments).
    bool beginReply(const QString& placeholder);

signals:
    // The keyboard is about to take `keyboardHeight` of the screen's bottom
    // (0 when it goes): for a screen that makes room other than by the
    // list's inset. The bar has its new place already.
    void keyboardWillMove(int keyboardHeight);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool textViewShouldBeginEditing();
    void textViewDidChange();
    void contentSizeChanged(const QSizeF& size);
    void keyboardWillShowHide(const QVariantMap& userInfo);
    void sendAnswered(const CommentSendOutcome& outcome);
    // A photo send's loading view shows kPhotoLoadingDelay after the start,
    // or with the answer if that comes sooner, so that it always closes.
    struct PhotoSend {
        QPointer<QWidget> host;
        QPointer<LMRCommonLoadingView> loading;
        bool shown = false;
        bool answered = false;
    };
    void photoSendStarted();
    void showPhotoLoading(PhotoSend& send);
    void photoAnswered(const CommentSendOutcome& outcome);
    void closePhotoLoadings();
    QWidget* overlayHost() const;
    // The placeholder follows the thread's reply target.
    void showReplyPrompt();
    void setSendEnabled(bool enabled);
    void showAnswerTitle(const QString& title);
    void showSendGroup(bool show);
    void keyboardWillShow();
    void layoutContent();
    void layoutGroups();

    QPointer<CommentThread> m_thread;
    Settings m_settings;
    QPointer<QWidget> m_screenView;
    QPointer<platform::ScrollView> m_list;
    platform::TextView* m_textView = nullptr;
    platform::Button* m_sendBtn = nullptr;
    platform::Button* m_photoBtn = nullptr;
    platform::View* m_topLine = nullptr;
    platform::View* m_actionView = nullptr;
    platform::View* m_sendView = nullptr;
    QList<platform::Button*> m_actionButtons; // the photo button last
    QPointer<platform::TapGestureRecognizer> m_tapGes;
    QPointer<platform::View> m_tapCover;
    int m_barHeight = kHeight;
    int m_barBottom = 0;
    bool m_sending = false;
    // The placeholder while no answer is aimed at a comment.
    QString m_idlePlaceholder;
    // Photo sends not answered yet, oldest first, and the loading views
    // shown, closed if the bar or the thread goes first.
    QList<std::shared_ptr<PhotoSend>> m_photoSends;
    QList<QPointer<LMRCommonLoadingView>> m_photoLoadings;

    // Observers of the bar's lifetime (the tap-to-dismiss) and of the
    // screen's appearance (keyboard movements), kept apart so that leaving
    // the screen removes only the second.
    QList<platform::NotificationCenter::Token> m_lifetimeObservers;
    QList<platform::NotificationCenter::Token> m_appearanceObservers;
    QMetaObject::Connection m_contentSizeObservation;
};

} // namespace community
