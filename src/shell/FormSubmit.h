#pragma once

#include "core/LoadState.h"
#include "core/RequestLayer.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>

class LMRWindowLoadingView;
class QObject;
class QWidget;
namespace platform {
class BarButtonItem;
}

namespace shell {

// The submit of a form: something shows the wait while the request is out
// (the network activity indicator unless the form asks for another), and the
// form's own busy state ends with the answer. The form is a screen or a view
// of one; once it has gone, only what shows the wait ends.
class FormSubmit {
public:
    // What the form goes back to: Idle after an answer (taken, refused or damaged),
    // Failed when there was none. Runs only while the form is there.
    using Settle = std::function<void(LoadState status)>;

    // The window loading overlay, saying `progress`, in place of the
    // indicator: over the navigation of a form that is a screen, else over
    // the form. A success takes it away silently; a failure says the
    // server's message for a refusal, else `failure`, in it, as long as a
    // tip stays, before it goes.
    struct WindowLoading {
        QString progress;
        QString failure;
    };
    // Nothing in place of the indicator: the form shows the wait itself.
    struct ShownByForm {};

    // Shows the indicator.
    explicit FormSubmit(QObject* form, Settle settle = {});
    // Shows the overlay.
    FormSubmit(QObject* form, const WindowLoading& loading, Settle settle = {});
    FormSubmit(QObject* form, ShownByForm, Settle settle = {});

    // A settle that turns `item` back on, whatever the answer.
    static Settle enabling(platform::BarButtonItem* item);

    // The request's success callback: ends the submit, then runs `then` with
    // what the request hands over, whether or not the form is still there.
    template <class F> auto succeeded(F then) const {
        return [submit = *this, then = std::move(then)](auto&&... args) {
            submit.end();
            then(std::forward<decltype(args)>(args)...);
        };
    }

    // The request's failure callback: ends the submit, then runs `then`,
    // whether or not the form is still there.
    requests::Failed failed(std::function<void(const requests::Error& error)> then = {}) const;

    // The same, logging a request that got no answer under `log` with `what`
    // first.
    requests::Failed failed(const QLoggingCategory& (*log)(), const char* what,
                            std::function<void(const requests::Error& error)> then) const;

    // The same, and, while the form is there, saying the server's reason for
    // a refusal, else `otherwise`, in an alert with "确定" over the form.
    requests::Failed failed(const QLoggingCategory& (*log)(), const char* what,
                            const QString& otherwise) const;

    // Ends the submit after a success.
    void end() const;
    // Ends it after `error`.
    void end(const requests::Error& error) const;

    // The widget the form's alerts show over: a screen's view, or the form
    // itself when it is a view; nothing once it has gone.
    QWidget* over() const;

private:
    void finish(LoadState status) const;

    QPointer<QObject> m_form;
    Settle m_settle;
    bool m_indicator = false;
    QPointer<LMRWindowLoadingView> m_loading;
    QString m_loadingFailure;
};

} // namespace shell
