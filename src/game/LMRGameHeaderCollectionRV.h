#pragma once

#include "LMRActivityInfoModel.h"
#include "platform/services/Services.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <array>

// The header of an activity's detail list: the cover, the prize text, the
// status strip that is also the activity's action button, and for type-1
// activities up to five prize winners. A tap on the strip or the cover starts
// the action of the activity's type: the quiz, a photo for a daily post, or
// the activity's web page.
class LMRGameHeaderCollectionRV : public platform::CollectionReusableView {
    Q_OBJECT
public:
    static constexpr int kWinnerCount = 5;
    static constexpr int kLeaderViewHeight = 104;
    static constexpr int kLeaderViewTop = 12;

    explicit LMRGameHeaderCollectionRV(QWidget* parent = nullptr);

    void setActivityInfoModel(const game::LMRActivityInfoModelPtr& activity);
    game::LMRActivityInfoModelPtr activityInfoModel() const { return m_activity; }
    void statusViewTap();

    // The button text of a type; empty for a type outside 1 to 5.
    static QString buttonText(qint64 type);
    // The address of an activity's web page: `attr` with os=iosapp, and the
    // access and device keys only when it is an address of the service's own
    // hosts. An empty `attr` stays empty.
    static QString pageAddress(const QString& attr);

    platform::ImageView* coverImage() const { return m_coverImage; }
    platform::TextView* notifyTextView() const { return m_notifyTextView; }
    platform::View* statusView() const { return m_statusView; }
    platform::ImageView* statusIcon() const { return m_statusIcon; }
    platform::Label* statusLabel() const { return m_statusLabel; }
    platform::View* leaderboardView() const { return m_leaderboardView; }
    platform::View* noLeaderboardView() const { return m_noLeaderboardView; }
    platform::View* leaderView() const { return m_leaderView; }
    int leaderViewConstraintHeight() const { return m_leaderHeight; }
    int leaderViewConstraintTop() const { return m_leaderTop; }
    // 1 to 5.
    platform::View* avatarView(int n) const { return m_avatarViews.at(n - 1); }
    platform::ImageView* avatar(int n) const { return m_avatars.at(n - 1); }
    platform::Label* nickName(int n) const { return m_nickNames.at(n - 1); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutViews();
    void picked(platform::ImagePickerController* picker, const platform::PickedMedia& media);

    game::LMRActivityInfoModelPtr m_activity;
    platform::ImageView* m_coverImage;
    platform::TextView* m_notifyTextView;
    platform::View* m_statusView;
    platform::ImageView* m_statusIcon;
    platform::Label* m_statusLabel;
    platform::View* m_leaderView;
    platform::View* m_leaderboardView;
    platform::View* m_noLeaderboardView;
    std::array<platform::View*, kWinnerCount> m_avatarViews{};
    std::array<platform::ImageView*, kWinnerCount> m_avatars{};
    std::array<platform::Label*, kWinnerCount> m_nickNames{};
    int m_leaderHeight = kLeaderViewHeight;
    int m_leaderTop = kLeaderViewTop;
};

// "奖品及规则": an activity's prizes and rules, as the server's HTML.
class LMRGameRuleViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMRGameRuleViewController(QObject* parent = nullptr);
    static platform::ViewController* makeFromArgs(const QVariantMap& args);

    QString ruleContent() const { return m_ruleContent; }
    void setRuleContent(const QString& html) { m_ruleContent = html; }
    QWidget* webView() const { return m_webView; }

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    void viewWillDisappear(bool animated) override;

private:
    QString m_ruleContent;
    QPointer<QWidget> m_webView;
};
