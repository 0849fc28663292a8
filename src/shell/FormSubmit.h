#pragma once

#include "core/LoadState.h"
#include "core/RequestLayer.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <functional>
#include <utility>

class QObject;
class QWidget;

namespace shell {

// The submit of a form: the network activity indicator runs while the
// request is out, and the form's own busy state ends with the answer. The
// form is a screen or a view of one; once it has gone, only the indicator
// ends.
class FormSubmit {
public:
    // What the form goes back to: Idle after an answer (taken or refused),
    // Failed when there was none. Runs only while the form is there.
    using Settle = std::function<void(LoadState status)>;

    // Shows the indicator.
    explicit FormSubmit(QObject* form, Settle settle = {});

    // The request's success callback: ends the submit, then runs `then` with
    // what the request hands over, whether or not the form is still there.
    template <class F> auto succeeded(F then) const {
        return [submit = *this, then = std::move(then)](auto&&... args) {
            submit.end(LoadState::Idle);
            then(std::forward<decltype(args)>(args)...);
        };
    }

    // The request's failure callback: ends the submit, then runs `then`,
    // whether or not the form is still there.
    requests::Failed failed(std::function<void(const requests::Error& error)> then) const;

    // The same, logging a request that got no answer under `log` with `what`,
    // and, while the form is there, saying the server's reason for a
    // refusal, else `otherwise`, in an alert with "确定" over the form.
    requests::Failed failed(const QLoggingCategory& (*log)(), const char* what,
                            const QString& otherwise) const;

    // Ends the indicator and settles the form.
    void end(LoadState status) const;

    // The widget the form's alerts show over: a screen's view, or the form
    // itself when it is a view; nothing once it has gone.
    QWidget* over() const;

private:
    QPointer<QObject> m_form;
    Settle m_settle;
};

} // namespace shell
