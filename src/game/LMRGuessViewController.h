#pragma once

#include "core/Ids.h"
#include "platform/ui/ViewController.h"

#include <QImage>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <array>
#include <functional>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "shell/ListHost.h"

// The daily guess-the-picture game "猜图". The server hands out the day's
// questions (a picture and four options) and the chances left; the picture is
// shown colourless until it is answered. A right answer shows it in colour and
// offers the next question; a wrong one spends a chance and starts the set
// again in a new order. Passing the last question (or having passed today)
// opens the reward album in the album viewer.
class LMRGuessViewController : public platform::ViewController {
    Q_OBJECT
public:
    // Puts a list into a new order. Every random order of the game (questions,
    // options) is drawn through it; nullptr puts the random one back.
    using Shuffler = std::function<void(QVariantList& items)>;
    static void setShuffler(Shuffler shuffler);

    static const QString kSuccessSound; // ":/sounds/guess-success.wav"
    static const QString kErrorSound;   // ":/sounds/guess-error.wav"
    static constexpr float kSoundVolume = 0.5f;
    static constexpr int kPanelRise = 100;

    explicit LMRGuessViewController(QObject* parent = nullptr);
    ~LMRGuessViewController() override;

    void fetchQuestionByHTTP();
    // The tapped option label.
    void handleQuestion(platform::Label* option);
    void refreshGuess(const QVariantMap& question);
    // "Original" puts the loaded picture back; another name filters what is shown.
    void setGuessImageFilter(const QString& name);
    void allPass();
    void noChance();
    void pushPhotoBrowser(const core::AlbumId& albumId);
    void nextQuestionTap();
    void backAgainTap();

    void showNextQuestionView();
    void hideNextQuestionView();
    void showBackAgainView();
    void hideBackAgainView();
    void showCheckLoadingView();
    void hideCheckLoadingView();

    // State, for those who look.
    int chance() const { return m_chance; }
    QVariantList data() const { return m_data; }
    QString answer() const { return m_answer; }
    QStringList option() const { return m_option; }
    int currentQuestion() const { return m_currentQuestion; }
    int guessStatus() const { return m_guessStatus; }
    bool loadGuess() const { return m_loadGuess; }
    QImage orgimageGuessImage() const { return m_orgimageGuessImage; }

    platform::View* guessView() const { return m_guessView; }
    platform::ImageView* guessImage() const { return m_guessImage; }
    platform::ActivityIndicatorView* activityIndicator() const { return m_activityIndicator; }
    // 1 to 4.
    platform::Label* optionLabel(int n) const { return n >= 1 && n <= 4 ? m_options[n - 1].data() : nullptr; }
    platform::View* nextQuestionView() const { return m_nextQuestionView; }
    platform::Label* nextQuestionLabel() const { return m_nextQuestionLabel; }
    platform::View* backAgainView() const { return m_backAgainView; }
    platform::Label* backAgainLabel() const { return m_backAgainLabel; }
    platform::View* checkLoadingView() const { return m_checkLoadingView; }
    // Whether a panel is up (shown) rather than at its resting place.
    bool isPanelShown(const platform::View* panel) const;
    // Where a panel rests while hidden: just below the bottom of the screen's view.
    int panelRestingY() const;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    struct Panel {
        QPointer<platform::View> view;
        bool shown = false;
    };
    void buildViews();
    void layoutViews();
    void shuffle(QVariantList& items) const;
    void showPanel(Panel& panel);
    void hidePanel(Panel& panel);
    Panel* panelOf(const platform::View* view);
    const Panel* panelOf(const platform::View* view) const;
    void answeredWrong(platform::Label* option);
    // The two reports the server must take for the game to go on. One that
    // goes untaken says why on its panel, which a tap then tries again: the
    // round is asked first, and the report sent again only when the server
    // has not counted the first one.
    void reportWrongAnswer();
    void retryWrongReport();
    void wrongAnswerCounted(int chance);
    void showChecking();
    void reportPass();
    void wrongReportFailed(const requests::Error& error);
    void passReportFailed(const requests::Error& error);
    void playSuccessVoice();
    void playErrorVoice();
    void questionPictureLoaded(const QImage& image);
    void roundFailed(const std::optional<requests::Error>& why);

    int m_chance = 0;
    QVariantList m_data;
    QString m_answer;
    QStringList m_option;
    int m_currentQuestion = 0;
    QImage m_orgimageGuessImage;
    int m_guessStatus = 1;
    bool m_loadGuess = false;

    QPointer<platform::View> m_guessView;
    QPointer<platform::ActivityIndicatorView> m_activityIndicator;
    QPointer<platform::ImageView> m_guessImage;
    std::array<QPointer<platform::Label>, 4> m_options;
    QPointer<platform::Label> m_nextQuestionLabel, m_backAgainLabel;
    QPointer<platform::TapGestureRecognizer> m_nextQuestionTap;
    Panel m_nextQuestion, m_backAgain, m_checkLoading;
    QPointer<platform::View> m_nextQuestionView, m_backAgainView, m_checkLoadingView;
    QPointer<platform::Label> m_checkLoadingLabel;
    QPointer<platform::ActivityIndicatorView> m_checkLoadingSpinner;
    // The option answered wrong, while its report is under way or failed.
    QPointer<platform::Label> m_wrongOption;
    bool m_wrongReportFailed = false;
    bool m_passReportFailed = false;
    // The server took the pass but named no album: asking again for the
    // round opens it, without telling the pass twice.
    bool m_passCounted = false;
    // A round that could not be read says so until the user asks again.
    shell::LoadFailureNotice m_roundFailure;
    bool m_roundLoading = false;
    QRect m_guessRestFrame;
    QSize m_laidOutFor;
};
