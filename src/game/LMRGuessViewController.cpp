/*
 * Runs a daily picture quiz. A round fetched from the server gives today's chances and questions.
 * Each question shows a filtered picture with up to four shuffled options. A right answer restores
 * the original picture and raises a "next" panel; a wrong one is reported so the server counts a
 * spent chance. m_guessStatus gates play: 1 ignores option taps until refreshGuess sets 0. Three
 * bottom panels (next, try again, checking) slide up through showPanel and drop through hidePanel.
 * Passing every question reports the pass and opens the day's album; a round already passed opens
 * it at once.
 */
#include "LMRGuessViewController.h"

#include "GameRequests.h"
#include "core/Coerce.h"
#include "core/LMRConfigManager.h"
#include "core/LMRConstant.h"
#include "core/UserDefaultsManager.h"
#include "platform/services/Services.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoFilter.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/ActionFeedback.h"
#include "shell/Function.h"
#include "shell/LMRAnalysisWebView.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

#include <QRandomGenerator>
#include <algorithm>

// Sound resources played at kSoundVolume by playSuccessVoice and playErrorVoice.
const QString LMRGuessViewController::kSuccessSound = QStringLiteral(":/sounds/guess-success.wav");
const QString LMRGuessViewController::kErrorSound = QStringLiteral(":/sounds/guess-error.wav");

namespace {

// Filter name handed to PhotoFilter::apply; kOriginal instead makes setGuessImageFilter put back
// the stored unfiltered picture.
const QString kTonal = QStringLiteral("CIPhotoEffectTonal");
const QString kOriginal = QStringLiteral("Original");
const QString kChecking = QStringLiteral("正在核对答案…");
const QString kPassing = QStringLiteral("全答对，正在努力进入图片集");
const QString kTapToRetry = QStringLiteral("点击重试");
// Letter prefixes for the four labels: "B.%1" with the option "dog" shows "B.dog", and
// handleQuestion strips the two-character prefix off again before comparing.
const QStringList kOptionPrefixes{QStringLiteral("A.%1"), QStringLiteral("B.%1"), QStringLiteral("C.%1"),
                                  QStringLiteral("D.%1")};

// A single shuffler shared by every screen, built on first use and empty until setShuffler fills
// it.
LMRGuessViewController::Shuffler& shuffler() {
    static LMRGuessViewController::Shuffler s;
    return s;
}

// Layout, in points of the screen's view.
constexpr int kMargin = 10;
constexpr int kPictureHeight = 250;
constexpr int kOptionHeight = 44;
// Height of each bottom panel; a shown panel sits kPanelRise above the view's bottom edge.
constexpr int kPanelHeight = 100;

} // namespace

// Replaces the shuffler for every screen; an empty one brings back the random shuffle.
void LMRGuessViewController::setShuffler(Shuffler s) {
    shuffler() = std::move(s);
}

LMRGuessViewController::LMRGuessViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

LMRGuessViewController::~LMRGuessViewController() = default;

// A set shuffler alone decides the order; otherwise std::shuffle runs with Qt's global random
// generator.
void LMRGuessViewController::shuffle(QVariantList& items) const {
    if (shuffler()) {
        shuffler()(items);
        return;
    }
    std::shuffle(items.begin(), items.end(), *QRandomGenerator::global());
}

// ---------------------------------------------------------------------------
// Views

void LMRGuessViewController::viewDidLoad() {
    setTitle(QStringLiteral("猜图"));
    // Makes the first viewDidAppear, and only that one, start a round.
    m_loadGuess = true;
    buildViews();
    // Adds an analysis web view for the guess API address to the screen's view.
    LMRAnalysisWebView::addTo(view(), LMRConstant::URLApiGuess());
    m_roundFailure.watch(view());
    // The retry line is always offered; a tap restarts from the first question with options
    // blocked.
    m_roundFailure.keepLine([] { return true; }, QStringLiteral("点击重新加载"),
                            [this] {
                                // Ignores the tap while a round is still loading, so there are
                                // never two fetches at once.
                                if (m_roundLoading) return;
                                m_currentQuestion = 0;
                                m_guessStatus = 1;
                                fetchQuestionByHTTP();
                            });
    m_roundFailure.setRefusalsMayPass(true);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
    layoutViews();
}

void LMRGuessViewController::buildViews() {
    QWidget* root = view();
    root->setAutoFillBackground(true);
    QPalette pal = root->palette();
    pal.setColor(QPalette::Window, palette::ListBackground);
    root->setPalette(pal);

    m_guessView = new platform::View(root);
    m_guessView->setBackgroundColor(Qt::white);
    m_guessView->setCornerRadius(6);
    // The question panel stays invisible until the first picture loads.
    platform::setAlpha(m_guessView, 0);
    m_guessImage = new platform::ImageView(m_guessView);
    m_guessImage->setContentMode(platform::ImageView::ContentMode::AspectFit);
    m_guessImage->setBackgroundColor(palette::Placeholder);
    // Four option labels; a tap on one passes that label to handleQuestion.
    for (int i = 0; i < 4; ++i) {
        auto* label = new platform::Label(m_guessView);
        label->setFont(palette::systemFont(palette::TextSize::Subhead));
        label->setTextColor(palette::Answer);
        label->setIndent(12);
        auto* tap = new platform::TapGestureRecognizer(
            [this, label](platform::GestureRecognizer*) { handleQuestion(label); });
        tap->addToView(label);
        m_options[i] = label;
    }
    // The picture spinner is a child of the root view, not of the question panel, so it shows
    // while the panel is still transparent.
    m_activityIndicator =
        new platform::ActivityIndicatorView(platform::ActivityIndicatorView::Style::Gray, root);

    // Each panel starts hidden; layoutViews puts it just under the bottom edge.
    const auto makePanel = [root](const QColor& colour) {
        auto* panel = new platform::View(root);
        panel->setBackgroundColor(colour);
        panel->hide();
        return panel;
    };
    const auto makePanelLabel = [](platform::View* panel, const QString& text) {
        auto* label = new platform::Label(text, panel);
        label->setTextColor(Qt::white);
        label->setFont(palette::boldSystemFont(palette::TextSize::Headline));
        label->setAlignment(Qt::AlignCenter);
        label->setNumberOfLines(0);
        return label;
    };
    m_nextQuestionView = makePanel(palette::GuessNextPanel);
    m_nextQuestionLabel = makePanelLabel(m_nextQuestionView, QStringLiteral("答对啦！点击进入下一关 >"));
    // One tap serves two purposes: after a failed pass report it retries the report, otherwise it
    // moves to the next question.
    m_nextQuestionTap = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) {
        if (m_passReportFailed)
            reportPass();
        else
            nextQuestionTap();
    });
    m_nextQuestionTap->addToView(m_nextQuestionLabel);

    m_backAgainView = makePanel(palette::GuessAgainPanel);
    m_backAgainLabel = makePanelLabel(m_backAgainView, QStringLiteral("答错啦，点击重新开始"));
    auto* againTap =
        new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { backAgainTap(); });
    againTap->addToView(m_backAgainLabel);

    m_checkLoadingView = makePanel(palette::GuessCheckPanel);
    m_checkLoadingLabel = makePanelLabel(m_checkLoadingView, kChecking);
    m_checkLoadingLabel->setObjectName(QStringLiteral("checkLoadingLabel"));
    // While a wrong answer is being checked this tap does nothing; it retries only after the
    // report has failed.
    auto* checkAgain = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) {
        if (m_wrongReportFailed) retryWrongReport();
    });
    checkAgain->addToView(m_checkLoadingLabel);
    m_checkLoadingSpinner = new platform::ActivityIndicatorView(platform::ActivityIndicatorView::Style::White,
                                                                m_checkLoadingView);
    m_checkLoadingSpinner->setHidesWhenStopped(true);
    // The spinner runs from the start and hides itself whenever it is stopped.
    m_checkLoadingSpinner->startAnimating();
    m_checkLoadingSpinner->setObjectName(QStringLiteral("checkLoadingSpinner"));

    // Each Panel record ties a view to its shown flag, which showPanel, hidePanel and layoutViews
    // read.
    m_nextQuestion.view = m_nextQuestionView;
    m_backAgain.view = m_backAgainView;
    m_checkLoading.view = m_checkLoadingView;
}

void LMRGuessViewController::viewDidLayoutSubviews() {
    layoutViews();
}

int LMRGuessViewController::panelRestingY() const {
    // The resting y is the view's height, so a panel's top sits on the bottom edge, out of sight;
    // it is 0 before the view loads. The const_cast is needed because view() is not const.
    return isViewLoaded() ? const_cast<LMRGuessViewController*>(this)->view()->height() : 0;
}

void LMRGuessViewController::layoutViews() {
    if (!m_guessView) return;
    const QSize size = view()->size();
    // Repeated layouts at the same size return here, so they leave running animations alone; a new
    // size cancels and snaps them.
    if (size == m_laidOutFor) return;
    m_laidOutFor = size;
    const int width = size.width();
    const int inner = width - 2 * kMargin;

    // The question panel: the picture, then the options one under another.
    m_guessRestFrame = QRect(kMargin, kMargin, inner, kMargin + kPictureHeight + 4 * kOptionHeight + kMargin);
    // Stops any slide before setting the frame, so the panel lands at rest.
    platform::ViewAnimation::removeAnimations(m_guessView);
    platform::setFrame(m_guessView, m_guessRestFrame);
    m_guessImage->setGeometry(kMargin, kMargin, inner - 2 * kMargin, kPictureHeight);
    for (int i = 0; i < 4; ++i)
        m_options[i]->setGeometry(0, kMargin + kPictureHeight + kMargin / 2 + i * kOptionHeight, inner,
                                  kOptionHeight);
    const QSize spinner = m_activityIndicator->sizeHint();
    // Centres the spinner over the picture in root coordinates; the picture starts at 10 + 10 = 20
    // from the top.
    m_activityIndicator->setGeometry(kMargin + (inner - spinner.width()) / 2,
                                     kMargin + kMargin + (kPictureHeight - spinner.height()) / 2,
                                     spinner.width(), spinner.height());

    for (Panel* panel : {&m_nextQuestion, &m_backAgain, &m_checkLoading}) {
        platform::ViewAnimation::removeAnimations(panel->view);
        // A panel that is up keeps its raised place across layouts: the view's height minus
        // kPanelRise.
        const int y = panelRestingY() - (panel->shown ? kPanelRise : 0);
        platform::setFrame(panel->view, QRect(0, y, width, kPanelHeight));
        // Every label in a panel spans the width less 16 on each side.
        for (QObject* child : panel->view->children())
            if (auto* label = qobject_cast<platform::Label*>(child))
                label->setGeometry(16, 0, width - 32, kPanelHeight);
    }
    const QSize checkSpinner = m_checkLoadingSpinner->sizeHint();
    // The check spinner sits 30 from the left, centred vertically.
    m_checkLoadingSpinner->setGeometry(30, (kPanelHeight - checkSpinner.height()) / 2, checkSpinner.width(),
                                       checkSpinner.height());
}

// ---------------------------------------------------------------------------
// Panels. Each remembers whether it is up, so a hide puts back only a panel
// that was shown, and a second show does not raise it further.

LMRGuessViewController::Panel* LMRGuessViewController::panelOf(const platform::View* view) {
    // Returns null for a view that is not one of the three panels.
    for (Panel* p : {&m_nextQuestion, &m_backAgain, &m_checkLoading})
        if (p->view == view) return p;
    return nullptr;
}

const LMRGuessViewController::Panel* LMRGuessViewController::panelOf(const platform::View* view) const {
    // The const version reuses the lookup above through const_cast.
    return const_cast<LMRGuessViewController*>(this)->panelOf(view);
}

bool LMRGuessViewController::isPanelShown(const platform::View* panel) const {
    const Panel* p = panelOf(panel);
    return p && p->shown;
}

// Show and raise happen on every call, so a panel already up comes to the front again; only the
// first show slides it up kPanelRise from its current frame, with a 200 ms spring.
void LMRGuessViewController::showPanel(Panel& panel) {
    if (!panel.view) return;
    panel.view->show();
    panel.view->raise();
    if (panel.shown) return;
    panel.shown = true;
    QPointer<platform::View> view = panel.view;
    const QRect from = platform::frame(view);
    platform::ViewAnimation::animateSpring(
        200, 0, 0.75, 0,
        [view, from] {
            if (view) platform::setFrame(view, from.translated(0, -kPanelRise));
        },
        {}, animationContext());
}

// Hiding is instant, with no slide back: any running slide is cancelled and the frame snaps to the
// resting y.
void LMRGuessViewController::hidePanel(Panel& panel) {
    if (!panel.view) return;
    panel.view->hide();
    if (!panel.shown) return;
    panel.shown = false;
    platform::ViewAnimation::removeAnimations(panel.view);
    const QRect now = platform::frame(panel.view);
    platform::setFrame(panel.view, QRect(now.x(), panelRestingY(), now.width(), now.height()));
}

void LMRGuessViewController::showNextQuestionView() {
    showPanel(m_nextQuestion);
    playSuccessVoice();
}

void LMRGuessViewController::hideNextQuestionView() {
    hidePanel(m_nextQuestion);
}

void LMRGuessViewController::showBackAgainView() {
    showPanel(m_backAgain);
    playErrorVoice();
}

void LMRGuessViewController::hideBackAgainView() {
    hidePanel(m_backAgain);
}

void LMRGuessViewController::showCheckLoadingView() {
    showPanel(m_checkLoading);
}

void LMRGuessViewController::hideCheckLoadingView() {
    hidePanel(m_checkLoading);
}

void LMRGuessViewController::playSuccessVoice() {
    platform::Services::sound().play(kSuccessSound, kSoundVolume);
}

void LMRGuessViewController::playErrorVoice() {
    platform::Services::sound().play(kErrorSound, kSoundVolume);
}

// ---------------------------------------------------------------------------
// The game

void LMRGuessViewController::viewDidAppear(bool animated) {
    Q_UNUSED(animated)
    if (!m_loadGuess) return;
    m_loadGuess = false;
    m_currentQuestion = 0;
    m_guessStatus = 1;
    fetchQuestionByHTTP();
}

void LMRGuessViewController::fetchQuestionByHTTP() {
    QPointer<LMRGuessViewController> self = this;
    // m_roundLoading stays true until the round answers or fails, and the retry line checks it.
    m_roundLoading = true;
    m_roundFailure.loading();
    game::LMRGameRequests::guessRound(
        this,
        [self](const game::GuessRound& round) {
            if (!self) return;
            self->m_roundLoading = false;
            self->m_roundFailure.answered();
            // A day already passed skips play and opens its album.
            if (round.passedToday) {
                self->pushPhotoBrowser(round.albumId);
                return;
            }
            self->m_chance = round.chance;
            // Fewer than one chance left ends play with the alert.
            if (self->m_chance < 1) {
                self->noChance();
                return;
            }
            self->m_data = round.questions;
            if (self->m_data.isEmpty()) {
                // Nothing to play: the empty screen says so.
                self->roundFailed(std::nullopt);
                return;
            }
            // Questions are shuffled for every round; m_currentQuestion was set to 0 by the
            // caller.
            self->shuffle(self->m_data);
            self->refreshGuess(self->m_data.value(self->m_currentQuestion).toMap());
        },
        [self](const requests::Error& error) {
            if (self) self->roundFailed(error);
        });
}

// A nullopt reason marks an empty round rather than a request error.
void LMRGuessViewController::roundFailed(const std::optional<requests::Error>& why) {
    m_roundLoading = false;
    m_roundFailure.failed(why);
}

void LMRGuessViewController::refreshGuess(const QVariantMap& question) {
    // Without a loaded view there is no label or picture to fill.
    if (!isViewLoaded()) return;
    // Both result panels drop before the next question shows.
    hideNextQuestionView();
    hideBackAgainView();
    // From the second question on, the old question slides 70 to the left and fades out; at the
    // first question no slide runs.
    if (m_currentQuestion > 0) {
        QPointer<platform::View> panel = m_guessView;
        const QRect rest = m_guessRestFrame;
        platform::ViewAnimation::animateSpring(
            400, 0, 1.0, 0,
            [panel, rest] {
                if (!panel) return;
                platform::setAlpha(panel, 0);
                platform::setFrame(panel, rest.translated(-70, 0));
            },
            {}, animationContext());
    }
    // 0 opens the options to taps again.
    m_guessStatus = 0;
    m_activityIndicator->startAnimating();
    // Kept as text and compared with an option's text after its prefix is stripped.
    m_answer = coerce::toString(question.value(QStringLiteral("answer")));

    QPointer<LMRGuessViewController> self = this;
    const QUrl url(coerce::toString(question.value(QStringLiteral("image"))));
    // A new question's load cancels the previous one, so the completion that
    // comes belongs to the question shown.
    m_guessImage->setImageWithURL(url, {}, {}, [self](const QImage& image, auto&&, auto&&) {
        if (self) self->questionPictureLoaded(image);
    });

    const QVariant optionValue = question.value(QStringLiteral("option"));
    QVariantList options =
        optionValue.typeId() == QMetaType::QVariantList ? optionValue.toList() : QVariantList();
    // The options are shuffled so the right one does not always take the same letter.
    shuffle(options);
    m_option.clear();
    for (const QVariant& o : options)
        m_option.append(coerce::toString(o));
    for (int i = 0; i < 4; ++i) {
        // Fewer than four options: the labels left over stay empty and answer nothing.
        m_options[i]->setText(i < m_option.size() ? kOptionPrefixes[i].arg(m_option[i]) : QString());
        m_options[i]->setTextColor(palette::Answer);
    }
    // The level number is 1-based: m_currentQuestion 2 gives "第3关".
    setTitle(QStringLiteral("猜图-第%1关").arg(m_currentQuestion + 1));
}

void LMRGuessViewController::questionPictureLoaded(const QImage& image) {
    // Keeps the unfiltered picture so that a right answer can show it again.
    m_orgimageGuessImage = image;
    setGuessImageFilter(kTonal);
    QPointer<platform::View> panel = m_guessView;
    const QRect rest = m_guessRestFrame;
    // The first question fades in at rest. Later questions stop any slide still running, start 200
    // to the right of rest, and spring back with full alpha.
    if (m_currentQuestion == 0) {
        platform::setFrame(panel, rest);
        platform::ViewAnimation::animate(
            200,
            [panel] {
                if (panel) platform::setAlpha(panel, 1);
            },
            {}, animationContext());
    } else {
        // In from the right, once the old question has slid out.
        platform::ViewAnimation::removeAnimations(panel);
        platform::setFrame(panel, rest.translated(200, 0));
        platform::ViewAnimation::animateSpring(
            350, 350, 1.0, 0,
            [panel, rest] {
                if (!panel) return;
                platform::setAlpha(panel, 1);
                platform::setFrame(panel, rest);
            },
            {}, animationContext());
    }
    // The spinner stops once the picture is in.
    m_activityIndicator->stopAnimating();
}

void LMRGuessViewController::setGuessImageFilter(const QString& name) {
    if (!m_guessImage) return;
    if (name == kOriginal) {
        m_guessImage->setImage(m_orgimageGuessImage);
        return;
    }
    // Filters whatever the view now shows, which is the picture just loaded.
    m_guessImage->setImage(platform::PhotoFilter::apply(name, m_guessImage->image()));
}

void LMRGuessViewController::handleQuestion(platform::Label* option) {
    // Status 1 ignores taps while a question loads and after it has been answered, so each
    // question takes one answer.
    if (!option || m_guessStatus == 1) return;
    const QString text = option->text();
    if (text.isEmpty()) return; // a label without an option
    m_guessStatus = 1;
    // text.mid(2) drops the letter prefix: "C.cat" becomes "cat", which is then compared with
    // m_answer.
    if (text.mid(2) == m_answer) {
        // After the last right answer, the count equals the number of questions.
        ++m_currentQuestion;
        showNextQuestionView();
        setGuessImageFilter(kOriginal);
        option->setTextColor(palette::GuessRight);
        // The next panel stays up, and reportPass replaces its text while the pass is reported.
        if (m_currentQuestion == m_data.size()) allPass();
        return;
    }
    answeredWrong(option);
}

void LMRGuessViewController::answeredWrong(platform::Label* option) {
    // A wrong answer sends play back to the first question.
    m_currentQuestion = 0;
    // Remembered so that wrongAnswerCounted can colour it once the server has counted it.
    m_wrongOption = option;
    reportWrongAnswer();
}

void LMRGuessViewController::showChecking() {
    // Clears the failure flag, so a tap on the check panel does nothing while the check runs.
    m_wrongReportFailed = false;
    m_checkLoadingLabel->setText(kChecking);
    m_checkLoadingSpinner->startAnimating();
    showCheckLoadingView();
}

void LMRGuessViewController::reportWrongAnswer() {
    showChecking();
    QPointer<LMRGuessViewController> self = this;
    game::LMRGameRequests::guessWrong(
        this,
        [self](int chance) {
            // The server answers with the number of chances left.
            if (self) self->wrongAnswerCounted(chance);
        },
        [self](const requests::Error& error) {
            if (self) self->wrongReportFailed(error);
        });
}

// A report whose answer went missing may have been counted all the same (the
// server spent the chance, then the connection broke): the round says how
// many are left, and only a count that has not moved sends the report again,
// so that one wrong answer never spends two chances.
void LMRGuessViewController::retryWrongReport() {
    showChecking();
    QPointer<LMRGuessViewController> self = this;
    game::LMRGameRequests::guessRound(
        this,
        [self, before = m_chance](const game::GuessRound& round) {
            if (!self) return;
            if (round.passedToday) {
                self->hideCheckLoadingView();
                self->pushPhotoBrowser(round.albumId);
            } else if (round.chance == before) {
                self->reportWrongAnswer();
            } else {
                self->wrongAnswerCounted(round.chance);
            }
        },
        [self](const requests::Error& error) {
            if (self) self->wrongReportFailed(error);
        });
}

void LMRGuessViewController::wrongAnswerCounted(int chance) {
    hideCheckLoadingView();
    // The option turns red only once the server has counted the wrong answer.
    if (m_wrongOption) m_wrongOption->setTextColor(palette::GuessWrong);
    m_chance = chance;
    if (m_chance < 1) {
        noChance();
        return;
    }
    // The questions are reshuffled for the restart from the first one.
    shuffle(m_data);
    showBackAgainView();
    // The text includes the chances left, from m_chance.
    m_backAgainLabel->setText(QStringLiteral("答错啦，还有%1次机会(｡･∀･)ﾉ”").arg(m_chance));
}

// The answer stays wrong, and the chance it spends is the server's to count:
// the check panel stays up, says why, and a tap on it tries again.
void LMRGuessViewController::wrongReportFailed(const requests::Error& error) {
    m_wrongReportFailed = true;
    m_checkLoadingSpinner->stopAnimating();
    m_checkLoadingLabel->setText(shell::loadFailedText(error) + QLatin1Char('\n') + kTapToRetry);
    showCheckLoadingView();
    // Besides the panel text, the failure is also reported over the screen's view.
    shell::tellLoadFailed(view(), error);
}

void LMRGuessViewController::nextQuestionTap() {
    // After a full pass m_currentQuestion equals the question count, so this tap does nothing.
    if (m_currentQuestion < 0 || m_currentQuestion >= m_data.size()) return;
    refreshGuess(m_data.at(m_currentQuestion).toMap());
}

void LMRGuessViewController::backAgainTap() {
    // Restarting goes through nextQuestionTap with m_currentQuestion already set to 0 by
    // answeredWrong.
    nextQuestionTap();
}

void LMRGuessViewController::allPass() {
    // A fresh pass starts as not counted, so the pass is reported rather than looked up.
    m_passCounted = false;
    reportPass();
}

void LMRGuessViewController::reportPass() {
    m_passReportFailed = false;
    // The label and its tap are disabled while the report runs, so it cannot be sent twice.
    platform::setUserInteractionEnabled(m_nextQuestionLabel, false);
    if (m_nextQuestionTap) m_nextQuestionTap->setEnabled(false);
    m_nextQuestionLabel->setText(kPassing);
    QPointer<LMRGuessViewController> self = this;
    const auto failed = [self](const requests::Error& error) {
        if (self) self->passReportFailed(error);
    };
    // Once a pass is known to be counted, the album is fetched from the round instead of reporting
    // the pass again.
    if (m_passCounted) {
        // A day passed opens its album from the round.
        game::LMRGameRequests::guessRound(
            this,
            [self](const game::GuessRound& round) {
                if (!self) return;
                // A round that is not passed is treated as a damaged answer, so the panel offers a
                // retry.
                if (!round.passedToday) return self->passReportFailed(requests::Error::damaged());
                self->pushPhotoBrowser(round.albumId);
            },
            failed);
        return;
    }
    game::LMRGameRequests::guessPassed(
        this,
        [self](const core::AlbumId& albumId) {
            if (!self) return;
            self->hideCheckLoadingView();
            self->pushPhotoBrowser(albumId);
        },
        [self, failed](const requests::Error& error) {
            if (!self) return;
            self->hideCheckLoadingView();
            // Only a pass the server took comes without its album.
            if (error.kind == requests::Error::Damaged) self->m_passCounted = true;
            failed(error);
        });
}

void LMRGuessViewController::passReportFailed(const requests::Error& error) {
    // Turns the next panel's tap into a retry of reportPass.
    m_passReportFailed = true;
    if (m_nextQuestionLabel) {
        m_nextQuestionLabel->setText(shell::loadFailedText(error) + QLatin1Char('\n') + kTapToRetry);
        // Enables the label again so the retry tap reaches it.
        platform::setUserInteractionEnabled(m_nextQuestionLabel, true);
    }
    if (m_nextQuestionTap) m_nextQuestionTap->setEnabled(true);
    shell::tellLoadFailed(view(), error);
}

void LMRGuessViewController::noChance() {
    QPointer<LMRGuessViewController> self = this;
    auto* alert = platform::AlertController::alert(QStringLiteral("Oh"),
                                                   QStringLiteral("今天的机会用完了，请明天再来。"),
                                                   QStringLiteral("等明天"), {}, [self](int index) {
                                                       // Only the first button pops, and only while this
                                                       // screen is on top.
                                                       if (index != 0 || !self) return;
                                                       if (auto* nav = self->navigationController()) {
                                                           if (nav->topViewController() == self)
                                                               nav->popViewController(true);
                                                       }
                                                   });
    // Shows the alert over the view when it is loaded, and over nothing otherwise.
    alert->show(isViewLoaded() ? view() : nullptr);
}

void LMRGuessViewController::pushPhotoBrowser(const core::AlbumId& albumId) {
    // An id that is neither a number nor a text opens nothing, as a push
    // without an id does.
    const QString id = albumId.toString().trimmed();
    // An empty or blank id returns without navigating.
    if (id.isEmpty()) return;
    QPointer<platform::NavigationController> nav = navigationController();
    if (!nav) return;
    // Pops to the root without animation before pushing, so the album sits directly above the root
    // and the quiz screen is gone.
    nav->popToRootViewController(false);
    shell::routes::AlbumViewer album{core::AlbumId(id)};
    // Marks the album route as opened from the guess game.
    album.guessCollection = true;
    nav->pushViewController(shell::routes::make(album), true);
}
