#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace platform {

class AlertAction {
public:
    enum class Style { Default, Cancel, Destructive };
    AlertAction(const QString& title, Style style = Style::Default, std::function<void()> handler = {})
        : m_title(title), m_style(style), m_handler(std::move(handler)) {}
    QString title() const { return m_title; }
    Style style() const { return m_style; }
    const std::function<void()>& handler() const { return m_handler; }

private:
    QString m_title;
    Style m_style;
    std::function<void()> m_handler;
};

// An alert (a box in the middle of the window) or an action sheet (buttons
// from the bottom). Shown through the current AlertPresenter; a tap on a
// button closes it and runs the action's handler. The alert deletes itself
// once closed.
class AlertController : public QObject {
    Q_OBJECT
public:
    enum class Style { Alert, ActionSheet };

    AlertController(const QString& title, const QString& message, Style style = Style::Alert,
                    QObject* parent = nullptr);

    // The classic forms whose buttons are answered by index. An alert numbers
    // its cancel button 0 and the others from 1; a sheet numbers its
    // destructive button 0, the others next and its cancel button last.
    static AlertController* alert(const QString& title, const QString& message, const QString& cancelTitle,
                                  const QStringList& otherTitles,
                                  std::function<void(int buttonIndex)> clicked = {});
    static AlertController* actionSheet(const QString& title, const QString& cancelTitle,
                                        const QString& destructiveTitle, const QStringList& otherTitles,
                                        std::function<void(int buttonIndex)> clicked = {});

    QString title() const { return m_title; }
    QString message() const { return m_message; }
    Style style() const { return m_style; }
    void addAction(const AlertAction& action) { m_actions.append(action); }
    QList<AlertAction> actions() const { return m_actions; }
    QStringList buttonTitles() const;

    // `context` names the window to show it in (the key window when none).
    void show(QWidget* context = nullptr);
    // What a tap on the button does; for presenters.
    void tapButton(int actionIndex);
    bool isClosed() const { return m_closed; }

signals:
    void closed();

private:
    QString m_title, m_message;
    Style m_style;
    QList<AlertAction> m_actions;
    bool m_closed = false;
};

// Shows alerts. The desktop presenter draws them over the window; tests
// install a RecordingAlertPresenter.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Takes the alert; it is deleted after it closes.
    virtual void present(AlertController* alert, QWidget* context) = 0;

    static AlertPresenter& current();
    // nullptr puts the desktop presenter back.
    static void install(AlertPresenter* presenter);
};

// Records what would have been shown and lets a test tap a button by title.
// Installs itself for its lifetime.
class RecordingAlertPresenter : public AlertPresenter {
public:
    struct Record {
        QString title;
        QString message;
        AlertController::Style style;
        QStringList buttons;
    };

    RecordingAlertPresenter();
    ~RecordingAlertPresenter() override;

    void present(AlertController* alert, QWidget* context) override;

    QList<Record> records() const { return m_records; }
    int count() const { return int(m_records.size()); }
    Record last() const { return m_records.value(m_records.size() - 1); }
    // Alerts shown and not yet answered.
    int openCount() const;
    // Taps the button on the newest open alert that has it; false when none has.
    bool tap(const QString& buttonTitle);

private:
    AlertPresenter* m_previous;
    QList<Record> m_records;
    QList<QPointer<AlertController>> m_open;
};

} // namespace platform
