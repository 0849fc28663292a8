/*
 * Models alerts and action sheets as AlertController objects that hold titled actions, and shows
 * them through the current AlertPresenter. The desktop presenter dims the target window with an
 * overlay holding the box or sheet. A RecordingAlertPresenter, while alive, records them for tests
 * instead. Every tap goes through tapButton(): it closes the alert only once, emits closed (which
 * schedules the overlay's deletion), runs the action's handler, then deletes the controller later.
 * The alert() and actionSheet() factories number their non-empty buttons in action order, and that
 * number is what the clicked callback receives.
 */
#include "platform/ui/AlertController.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

namespace {

// Null means AlertPresenter::current() falls back to the desktop presenter.
AlertPresenter* g_installed = nullptr;

QFont makeFont(int px, bool bold = false) {
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// One button row of an alert or a sheet.
class AlertButton : public QPushButton {
public:
    AlertButton(const AlertAction& action, int height, int px, QWidget* parent)
        : QPushButton(parent), m_action(action) {
        setFixedHeight(height);
        setFont(makeFont(px, action.style() == AlertAction::Style::Cancel));
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        setText(action.title());
    }

protected:
    // Paints its own text: red for a destructive action and blue otherwise, with a faint shade
    // while pressed.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (isDown()) p.fillRect(rect(), QColor(0, 0, 0, 25));
        p.setPen(m_action.style() == AlertAction::Style::Destructive ? QColor(0xFF, 0x3B, 0x30)
                                                                     : QColor(0x00, 0x7A, 0xFF));
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    AlertAction m_action;
};

// A white rounded panel.
class Panel : public View {
public:
    explicit Panel(QWidget* parent) : View(parent) {
        setBackgroundColor(QColor(0xF9, 0xF9, 0xF9));
        setCornerRadius(13);
    }
};

QWidget* separator(QWidget* parent, Qt::Orientation o) {
    auto* line = new QWidget(parent);
    line->setAutoFillBackground(true);
    QPalette pal = line->palette();
    pal.setColor(QPalette::Window, QColor(0xDB, 0xDB, 0xDF));
    line->setPalette(pal);
    if (o == Qt::Horizontal)
        line->setFixedHeight(1);
    else
        line->setFixedWidth(1);
    return line;
}

// Dims the window and shows the alert's box or sheet over it; swallows every
// click that misses the buttons.
class AlertOverlay : public QWidget {
public:
    // Making the alert a child of the overlay means it is destroyed with the overlay or window.
    // The geometry is taken once from the window's rect.
    AlertOverlay(AlertController* alert, QWidget* window) : QWidget(window), m_alert(alert) {
        alert->setParent(this);
        setGeometry(window->rect());
        const bool sheet = alert->style() == AlertController::Style::ActionSheet;
        sheet ? buildSheet() : buildAlert();
        QObject::connect(alert, &AlertController::closed, this, &QObject::deleteLater);
        show();
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 102)); }
    // Accepting stops the press from reaching widgets underneath; a click outside the buttons does
    // not close the alert.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }

private:
    QPushButton* button(int index, int height, int px, QWidget* parent) {
        auto* b = new AlertButton(m_alert->actions().at(index), height, px, parent);
        // The alert is the connection's context, so the connection ends with it. The captured
        // value is the action's index, not its place on screen.
        QObject::connect(b, &QPushButton::clicked, m_alert, [a = m_alert, index] { a->tapButton(index); });
        return b;
    }

    QLabel* text(const QString& s, int px, bool bold, QWidget* parent, const QColor& color) {
        auto* l = new QLabel(s, parent);
        // Messages come from servers: markup in them is shown, never rendered.
        l->setTextFormat(Qt::PlainText);
        l->setFont(makeFont(px, bold));
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignCenter);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, color);
        l->setPalette(pal);
        return l;
    }

    void buildAlert() {
        auto* box = new Panel(this);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        auto* texts = new QVBoxLayout;
        texts->setContentsMargins(16, 20, 16, 20);
        texts->setSpacing(4);
        if (!m_alert->title().isEmpty()) texts->addWidget(text(m_alert->title(), 17, true, box, Qt::black));
        if (!m_alert->message().isEmpty())
            texts->addWidget(text(m_alert->message(), 13, false, box, Qt::black));
        v->addLayout(texts);
        // Example: [Cancel, OK] gives order [1], then cancel is inserted at 0, giving [0, 1] with
        // cancel on the left. [Cancel, A, B] gives [1, 2, 0] with cancel last.
        const QList<AlertAction> actions = m_alert->actions();
        // Two buttons side by side, cancel on the left; otherwise stacked, cancel last.
        QList<int> order;
        for (int i = 0; i < actions.size(); ++i)
            if (actions[i].style() != AlertAction::Style::Cancel) order << i;
        for (int i = 0; i < actions.size(); ++i)
            if (actions[i].style() == AlertAction::Style::Cancel)
                order.insert(actions.size() == 2 ? 0 : order.size(), i);
        if (actions.size() == 2) {
            v->addWidget(separator(box, Qt::Horizontal));
            auto* row = new QHBoxLayout;
            row->setSpacing(0);
            row->addWidget(button(order[0], 44, 17, box));
            row->addWidget(separator(box, Qt::Vertical));
            row->addWidget(button(order[1], 44, 17, box));
            v->addLayout(row);
        } else {
            for (int i : order) {
                v->addWidget(separator(box, Qt::Horizontal));
                v->addWidget(button(i, 44, 17, box));
            }
        }
        // Fixed at 270 px wide, with the height following the contents, then centred in the
        // overlay.
        box->setFixedWidth(270);
        box->adjustSize();
        box->move((width() - box->width()) / 2, (height() - box->height()) / 2);
    }

    void buildSheet() {
        const QList<AlertAction> actions = m_alert->actions();
        const int w = width() - 16;
        auto* group = new Panel(this);
        auto* v = new QVBoxLayout(group);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        bool first = true;
        if (!m_alert->title().isEmpty() || !m_alert->message().isEmpty()) {
            auto* texts = new QVBoxLayout;
            texts->setContentsMargins(16, 14, 16, 14);
            if (!m_alert->title().isEmpty())
                texts->addWidget(text(m_alert->title(), 13, true, group, QColor(0x8F, 0x8F, 0x8F)));
            if (!m_alert->message().isEmpty())
                texts->addWidget(text(m_alert->message(), 13, false, group, QColor(0x8F, 0x8F, 0x8F)));
            v->addLayout(texts);
            first = false;
        }
        // Cancel actions get no button in the group. If there are several, cancel ends up as the
        // last one, and only that one gets a button in its own panel.
        int cancel = -1;
        for (int i = 0; i < actions.size(); ++i) {
            if (actions[i].style() == AlertAction::Style::Cancel) {
                cancel = i;
                continue;
            }
            if (!first) v->addWidget(separator(group, Qt::Horizontal));
            v->addWidget(button(i, 57, 20, group));
            first = false;
        }
        group->setFixedWidth(w);
        group->adjustSize();
        // Panels are stacked upward from 8 px above the bottom: cancel first, then the group 8 px
        // above it.
        int bottom = height() - 8;
        if (cancel >= 0) {
            auto* c = new Panel(this);
            auto* cv = new QVBoxLayout(c);
            cv->setContentsMargins(0, 0, 0, 0);
            cv->addWidget(button(cancel, 57, 20, c));
            c->setFixedWidth(w);
            c->adjustSize();
            c->move(8, bottom - c->height());
            bottom -= c->height() + 8;
        }
        group->move(8, bottom - group->height());
        // When there is neither text nor any non-cancel button, first is still true and the empty
        // group is hidden.
        group->setVisible(!first);
    }

    AlertController* m_alert;
};

class DesktopAlertPresenter : public AlertPresenter {
public:
    // Without a window the alert is deleted and no action handler runs.
    void present(AlertController* alert, QWidget* context) override {
        QWidget* window = context ? context->window() : Window::keyWindow();
        if (!window) {
            qWarning("platform: no window to show an alert in");
            alert->deleteLater();
            return;
        }
        // The overlay's parent is the window, and it deletes itself once the alert closes.
        new AlertOverlay(alert, window);
    }
};

} // namespace

AlertController::AlertController(const QString& title, const QString& message, Style style, QObject* parent)
    : QObject(parent), m_title(title), m_message(message), m_style(style) {}

namespace {
using TitledAction = std::pair<QString, AlertAction::Style>;

// Buttons in index order, each answering with its index; empty titles are left out.
AlertController* indexed(AlertController* a, const QList<TitledAction>& buttons,
                         const std::function<void(int)>& clicked) {
    // Indexes count only kept buttons. Example: cancel "" with others {"A", "B"} makes A → 0 and B
    // → 1.
    int index = 0;
    for (const auto& [title, style] : buttons) {
        if (title.isEmpty()) continue;
        const int i = index++;
        a->addAction(AlertAction(title, style, [clicked, i] {
            if (clicked) clicked(i);
        }));
    }
    return a;
}

QList<TitledAction> others(const QStringList& titles) {
    QList<TitledAction> r;
    for (const QString& t : titles)
        r.append({t, AlertAction::Style::Default});
    return r;
}
} // namespace

// Cancel takes index 0 when its title is non-empty, and the other titles follow in order.
AlertController* AlertController::alert(const QString& title, const QString& message,
                                        const QString& cancelTitle, const QStringList& otherTitles,
                                        std::function<void(int)> clicked) {
    return indexed(new AlertController(title, message, Style::Alert),
                   QList<TitledAction>{{cancelTitle, AlertAction::Style::Cancel}} + others(otherTitles),
                   clicked);
}

// Destructive comes first, then the others, with cancel last, so cancel has the highest index.
AlertController* AlertController::actionSheet(const QString& title, const QString& cancelTitle,
                                              const QString& destructiveTitle, const QStringList& otherTitles,
                                              std::function<void(int)> clicked) {
    return indexed(new AlertController(title, QString(), Style::ActionSheet),
                   QList<TitledAction>{{destructiveTitle, AlertAction::Style::Destructive}} +
                       others(otherTitles) + QList<TitledAction>{{cancelTitle, AlertAction::Style::Cancel}},
                   clicked);
}

QStringList AlertController::buttonTitles() const {
    QStringList r;
    for (const AlertAction& a : m_actions)
        r << a.title();
    return r;
}

void AlertController::show(QWidget* context) {
    AlertPresenter::current().present(this, context);
}

// Out-of-range or repeated taps are ignored. closed is emitted before the handler, so the
// overlay's deletion is already queued when the handler runs, and deleteLater keeps the controller
// alive through the handler call.
void AlertController::tapButton(int actionIndex) {
    if (m_closed || actionIndex < 0 || actionIndex >= m_actions.size()) return;
    m_closed = true;
    const std::function<void()> handler = m_actions.at(actionIndex).handler();
    emit closed();
    if (handler) handler();
    deleteLater();
}

// An installed presenter wins; otherwise a single static desktop presenter is used.
AlertPresenter& AlertPresenter::current() {
    static DesktopAlertPresenter desktop;
    return g_installed ? *g_installed : desktop;
}

void AlertPresenter::install(AlertPresenter* presenter) {
    g_installed = presenter;
}

// Remembers the presenter it displaces so the destructor can restore it; recorders therefore nest.
RecordingAlertPresenter::RecordingAlertPresenter() : m_previous(g_installed) {
    install(this);
}

// Deletes the alerts it still holds, since nothing shows them or taps them closed.
RecordingAlertPresenter::~RecordingAlertPresenter() {
    install(m_previous);
    for (const auto& a : m_open)
        delete a;
}

// Nothing is displayed; the alert stays open until tap() or destruction.
void RecordingAlertPresenter::present(AlertController* alert, QWidget* context) {
    Q_UNUSED(context)
    m_records.append({alert->title(), alert->message(), alert->style(), alert->buttonTitles()});
    m_open.append(alert);
}

// Counts alerts that still exist and have not been tapped closed.
int RecordingAlertPresenter::openCount() const {
    int n = 0;
    for (const auto& a : m_open)
        if (a && !a->isClosed()) ++n;
    return n;
}

// Searches from the newest alert back, so the most recently presented open alert with that button
// title is tapped; returns false if none has it.
bool RecordingAlertPresenter::tap(const QString& buttonTitle) {
    for (qsizetype i = m_open.size() - 1; i >= 0; --i) {
        AlertController* a = m_open.at(i);
        if (!a || a->isClosed()) continue;
        const int index = int(a->buttonTitles().indexOf(buttonTitle));
        if (index >= 0) {
            a->tapButton(index);
            return true;
        }
    }
    return false;
}

} // namespace platform
