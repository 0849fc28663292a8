/*
 * Runs the quiz screen for one question set: the controller builds a table of alternating question
 * and answer rows, loads the questions, and lifts the table's content above the keyboard. Each
 * answer field is tagged with its question's index, and typing updates the matching entry in the
 * answer list, which starts as one empty text per question. The right bar button sends all answers
 * at once, shows a window overlay while waiting, and on success confirms and leaves the screen.
 * Keyboard observers are added when the screen appears and removed when it disappears, when its
 * view is destroyed and when it is destroyed.
 */
#include "LMRGameGuessViewController.h"

#include "GameRequests.h"
#include "core/Coerce.h"
#include "platform/base/NotificationCenter.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimation.h"
#include "shell/Function.h"
#include "shell/LMRWindowLoadingView.h"
#include "shell/Palette.h"

#include <QResizeEvent>
#include <QSignalBlocker>

namespace {
const QString kQuestionCell = QStringLiteral("LMRGameGuessQuestionTableViewCell");
const QString kAnswerCell = QStringLiteral("LMRGameGuessAnswerTableViewCell");
// Property name under which an answer field holds its question's index.
const char kTag[] = "tag";
// Key under which the animation keeps the inset value it moves.
const QByteArray kKeyboardInset = QByteArrayLiteral("keyboardInset");
} // namespace

// ---------------------------------------------------------------------------
// Screen

LMRGameGuessViewController::LMRGameGuessViewController(QObject* parent) : platform::ViewController(parent) {
    setHidesBottomBarWhenPushed(true);
}

LMRGameGuessViewController::~LMRGameGuessViewController() {
    // The view goes after this part of the screen: a keyboard that goes down
    // with it must not reach the screen any more.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// The question set id is read from the key "Id" and the activity from "aid", both through
// coerce::toInt.
platform::ViewController* LMRGameGuessViewController::makeFromArgs(const QVariantMap& args) {
    auto* quiz = new LMRGameGuessViewController;
    quiz->setAid(core::ActivityId(coerce::toInt(args.value(QStringLiteral("aid")))));
    quiz->setId(coerce::toInt(args.value(QStringLiteral("Id"))));
    return quiz;
}

void LMRGameGuessViewController::viewDidLoad() {
    setTitle(QStringLiteral("猜谜"));
    // Once the view starts going (with the window, say) no keyboard notice
    // may reach the screen: its rows and fields are being taken apart.
    connect(view(), &QObject::destroyed, this,
            [this] { platform::NotificationCenter::defaultCenter().removeObserver(this); });
    // Creating the list also puts its send button on this screen's navigation item; the list is
    // sized to the view and asks for the questions at once.
    m_table = new LMRGameGuessTableView(this, view());
    m_table->setGeometry(view()->rect());
    m_table->show();
    m_table->loadPage(m_id);
}

void LMRGameGuessViewController::viewDidLayoutSubviews() {
    // Keeps the list covering the whole view after each layout.
    if (m_table) m_table->setGeometry(view()->rect());
}

void LMRGameGuessViewController::viewWillAppear(bool animated) {
    Q_UNUSED(animated)
    auto& center = platform::NotificationCenter::defaultCenter();
    const auto handler = [this](const platform::Notification& n) { keyboardWillShowHide(n.userInfo); };
    // Cleared first so that appearing twice never registers the handler twice.
    center.removeObserver(this);
    center.addObserver(this, platform::Keyboard::WillShowNotification, handler);
    center.addObserver(this, platform::Keyboard::WillHideNotification, handler);
}

void LMRGameGuessViewController::viewWillDisappear(bool animated) {
    Q_UNUSED(animated)
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void LMRGameGuessViewController::keyboardWillShowHide(const QVariantMap& userInfo) {
    // A notice can arrive before the view or the list exists, or after the list has gone.
    if (!m_table || !isViewLoaded()) return;
    const QRect end = userInfo.value(platform::Keyboard::FrameEndKey).toRect();
    // The keyboard's frame is in window coordinates; the list leaves room
    // under its rows only while the keyboard's top lies above the view's bottom.
    const int viewBottom = view()->mapTo(view()->window(), QPoint(0, view()->height())).y();
    // An empty end frame, or one whose top is at or below the view's bottom, counts as hidden.
    // Example: with the view's bottom at window y 800, a keyboard of height 300 starting at 500
    // opens room of 310; one starting at 800 gives 0.
    const bool up = !end.isEmpty() && end.top() < viewBottom;
    const qreal bottom = up ? end.height() + 10 : 0;
    // The room opens and closes with the keyboard's own movement.
    const int duration = userInfo.value(platform::Keyboard::DurationKey).toInt();
    const auto curve = platform::AnimationCurve(userInfo.value(platform::Keyboard::CurveKey).toInt());
    QPointer<LMRGameGuessTableView> list = m_table;
    platform::ViewAnimation::animate(
        duration, 0, curve,
        [&] {
            // The inset is animated from its current bottom value to the target, each step applied
            // through the callback, which checks the guarded pointer.
            platform::ViewAnimation::setValue(
                list, kKeyboardInset, list->contentInset().bottom(), bottom, [list](const QVariant& value) {
                    if (list) list->setContentInset(QMarginsF(0, 0, 0, value.toDouble()));
                });
        },
        {}, this);
}

// ---------------------------------------------------------------------------
// Cells

LMRGameGuessQuestionTableViewCell::LMRGameGuessQuestionTableViewCell(QWidget* parent)
    : platform::TableViewCell(parent), m_questionLabel(new platform::Label(contentView())) {
    setSelectionStyle(SelectionStyle::None);
    m_questionLabel->setTextColor(palette::TextDark);
    m_questionLabel->setFont(palette::systemFont(palette::TextSize::Callout));
}

void LMRGameGuessQuestionTableViewCell::resizeEvent(QResizeEvent* event) {
    platform::TableViewCell::resizeEvent(event);
    // 15-point margins on either side; the label fills the cell's height.
    m_questionLabel->setGeometry(15, 0, contentView()->width() - 30, contentView()->height());
}

LMRGameGuessAnswerTableViewCell::LMRGameGuessAnswerTableViewCell(QWidget* parent)
    : platform::TableViewCell(parent), m_textField(new platform::TextField(contentView())) {
    setSelectionStyle(SelectionStyle::None);
    m_textField->setPlaceholderText(QStringLiteral("在这里输入答案"));
    m_textField->setFont(palette::systemFont(palette::TextSize::Callout));
}

void LMRGameGuessAnswerTableViewCell::resizeEvent(QResizeEvent* event) {
    platform::TableViewCell::resizeEvent(event);
    // 4 points above and below, 15 on either side.
    m_textField->setGeometry(15, 4, contentView()->width() - 30, contentView()->height() - 8);
}

// ---------------------------------------------------------------------------
// List

class LMRGameGuessTableView::Source : public platform::TableViewDataSource,
                                      public platform::TableViewDelegate {
public:
    explicit Source(LMRGameGuessTableView* list) : m_list(list) {}
    int numberOfRowsInSection(platform::TableView*, int) override {
        // Two rows per question: even rows show the question, odd rows its answer field.
        return int(m_list->m_questionArray.size()) * 2;
    }
    platform::TableViewCell* cellForRowAtIndexPath(platform::TableView*,
                                                   const platform::IndexPath& ip) override {
        return m_list->cellForRow(ip.row());
    }
    std::optional<qreal> heightForRowAtIndexPath(platform::TableView*, const platform::IndexPath&) override {
        // Every row has the same fixed height.
        return kRowHeight;
    }
    void didSelectRowAtIndexPath(platform::TableView*, const platform::IndexPath& ip) override {
        // Tapping any row closes the keyboard, and no row stays selected.
        platform::endEditing(m_list);
        m_list->deselectRowAtIndexPath(ip, false);
    }

private:
    LMRGameGuessTableView* m_list;
};

LMRGameGuessTableView::LMRGameGuessTableView(LMRGameGuessViewController* quiz, QWidget* parent)
    : platform::TableView(Style::Plain, parent), m_quiz(quiz), m_source(std::make_unique<Source>(this)) {
    setDataSource(m_source.get());
    setDelegate(m_source.get());
    setContentInset(QMarginsF(0, 2, 0, 5));
    registerCell<LMRGameGuessQuestionTableViewCell>(kQuestionCell);
    registerCell<LMRGameGuessAnswerTableViewCell>(kAnswerCell);
    Function::hideExtraCellLine(this);
    // Without questions the form is empty: it says why until a pull brings them.
    m_failure.watch(this);
    // A pull retries the question request, but not while one is still out.
    m_failure.lendPull(
        this,
        [this] {
            if (!m_loadingQuestions) loadPage(m_questionSetId);
        },
        palette::RefreshTint);

    // Every text field posts this notice; changeTextField keeps only this list's own fields.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, platform::TextField::TextDidChangeNotification,
        [this](const platform::Notification& n) { changeTextField(n.object.value<QObject*>()); });

    m_rightItem = new platform::BarButtonItem(
        QStringLiteral("提交答案"), [this] { rightItemTap(); }, this);
    // Stays off until an answer field holds text.
    m_rightItem->setEnabled(false);
    if (m_quiz) {
        // The controller keeps the item too, and the list puts it on the navigation bar.
        m_quiz->setRightItem(m_rightItem);
        m_quiz->navigationItem()->setRightBarButtonItem(m_rightItem);
    }
}

LMRGameGuessTableView::~LMRGameGuessTableView() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // An answer field being edited lets go now, while the list is whole: the
    // keyboard's notice of going down then finds the list as it was, not
    // half taken apart with its rows.
    platform::endEditing(this);
    // A send still under way when the quiz goes: its answer is dropped, so
    // the overlay it put over the window goes too.
    if (m_loading) m_loading->hideAnimated();
}

void LMRGameGuessTableView::loadPage(qint64 questionSetId) {
    // Kept so that a pull can retry the same set.
    m_questionSetId = questionSetId;
    m_loadingQuestions = true;
    m_failure.loading();
    QPointer<LMRGameGuessTableView> self = this;
    // One answer per question, each empty to begin with; a refusal keeps the questions.
    const auto show = [self] {
        if (!self) return;
        // Every showing resets all answers, so answers typed before a refusal are cleared as well.
        self->m_answerArray = QStringList(self->m_questionArray.size(), QStringLiteral(""));
        self->reloadData();
    };
    game::LMRGameRequests::quizQuestions(
        questionSetId, this,
        [self, show](const QStringList& questions) {
            if (!self) return;
            self->m_loadingQuestions = false;
            self->m_questionArray = questions;
            show();
            // Nothing to answer: the empty form says so.
            if (questions.isEmpty())
                self->m_failure.failed(std::nullopt);
            else
                self->m_failure.answered();
        },
        [self, show](const requests::Error& error) {
            // On a refusal the questions already held are shown again with fresh, empty answers;
            // any other error leaves the rows as they were and only reports the reason.
            if (error.kind == requests::Error::Kind::Refused) show();
            if (!self) return;
            self->m_loadingQuestions = false;
            // No questions: the empty form says why.
            self->m_failure.failed(error);
        });
}

platform::TableViewCell* LMRGameGuessTableView::cellForRow(int row) {
    // Example: row 5 is odd, so it is the answer row of question 5 / 2 = 2 and its field is tagged
    // 2.
    const int k = row / 2;
    if (row % 2 == 0) {
        auto* cell = static_cast<LMRGameGuessQuestionTableViewCell*>(dequeueReusableCell(kQuestionCell));
        // value(k) gives an empty text for an index out of range.
        cell->questionLabel()->setText(m_questionArray.value(k));
        return cell;
    }
    auto* cell = static_cast<LMRGameGuessAnswerTableViewCell*>(dequeueReusableCell(kAnswerCell));
    platform::TextField* field = cell->textField();
    // The tag ties a recycled field to its question; changeTextField reads it back.
    field->setProperty(kTag, k);
    // Filling a recycled field is not typing: it tells nobody.
    const QSignalBlocker quiet(field);
    field->setText(m_answerArray.value(k));
    return cell;
}

void LMRGameGuessTableView::changeTextField(QObject* object) {
    // Only this list's own answer fields are answers.
    auto* field = qobject_cast<platform::TextField*>(object);
    // Fields elsewhere, in other screens too, post the same notice.
    if (!field || !isAncestorOf(field)) return;
    bool ok = false;
    const int tag = field->property(kTag).toInt(&ok);
    // A field not yet tagged, or one whose index lies beyond the answers after a reload, is
    // ignored.
    if (!ok || tag < 0 || tag >= m_answerArray.size()) return;
    const QString text = field->text();
    // The button follows the field last edited: clearing one answer turns sending off even when
    // others hold text.
    if (m_rightItem) m_rightItem->setEnabled(!Function::empty(text));
    m_answerArray[tag] = text;
}

void LMRGameGuessTableView::rightItemTap() {
    LMRGameGuessViewController* screen = m_quiz;
    if (!screen) return;
    // Off while sending, so a second tap cannot send twice; both outcomes turn it back on.
    if (m_rightItem) m_rightItem->setEnabled(false);
    // The window overlay is placed under the navigation controller's view when there is one, else
    // the screen's own, so it covers the bars too.
    QPointer<LMRWindowLoadingView> loading = LMRWindowLoadingView::instanceWindowLoadingView();
    QWidget* host = screen->navigationController() ? screen->navigationController()->view() : screen->view();
    loading->setParent(host);
    loading->show(QStringLiteral("提交中"));
    // Held so that the destructor can hide it if the list goes before the reply.
    m_loading = loading;

    QPointer<LMRGameGuessTableView> self = this;
    // All answers go in question order, one per question, empty ones included.
    game::LMRGameRequests::quizAnswers(
        screen->Id(), screen->aid(), m_answerArray, this,
        [self, loading] {
            if (!self) return;
            self->m_loading = nullptr;
            if (loading) loading->hideAnimated();
            auto* alert = platform::AlertController::alert(
                QString(), QStringLiteral("提交成功"), QStringLiteral("确定"), {}, [self](int index) {
                    // Only the confirm button (index 0) leaves, and only while the list is still
                    // there.
                    if (index != 0 || !self) return;
                    QPointer<LMRGameGuessViewController> quiz = self->m_quiz;
                    // After a 0.1 s delay the quiz is popped only if it is still on top; a screen
                    // pushed or removed meanwhile stays as it is.
                    Function::runBlockAfterDelay(0.1, [quiz] {
                        if (!quiz || !quiz->navigationController()) return;
                        if (quiz->navigationController()->topViewController() == quiz)
                            quiz->navigationController()->popViewController(true);
                    });
                });
            alert->show(self);
            if (self->m_rightItem) self->m_rightItem->setEnabled(true);
        },
        [self, loading](const requests::Error& error) {
            if (!self) return;
            self->m_loading = nullptr;
            // The overlay turns into the error's message, with a fixed failure text passed as the
            // fallback.
            if (loading) loading->hideFailure(error.text(QStringLiteral("提交失败！")));
            if (self->m_rightItem) self->m_rightItem->setEnabled(true);
        });
}
