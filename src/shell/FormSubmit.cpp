/*
 * Ties a form's request to what shows its wait: the activity indicator, a window loading overlay,
 * or nothing. Copies of the submit travel inside the success and failure callbacks. Each callback
 * ends the submit through end(), which hides the overlay and calls finish(). finish() clears the
 * indicator, and it settles the form only while the QPointer still holds the form.
 */
#include "FormSubmit.h"

#include "LMRWindowLoadingView.h"
#include "UiKit.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ViewController.h"

#include <QWidget>

namespace shell {

FormSubmit::FormSubmit(QObject* form, Settle settle)
    : m_form(form), m_settle(std::move(settle)), m_indicator(true) {
    // Only this constructor sets m_indicator, so only submits made this way turn the indicator off
    // again in finish().
    platform::StatusBar::shared().setNetworkActivityIndicatorVisible(true);
}

FormSubmit::FormSubmit(QObject* form, const WindowLoading& loading, Settle settle)
    : m_form(form), m_settle(std::move(settle)), m_loadingFailure(loading.failure) {
    QWidget* host = qobject_cast<QWidget*>(form);
    if (auto* screen = qobject_cast<platform::ViewController*>(form))
        host = screen->navigationController() ? screen->navigationController()->view() : screen->view();
    m_loading = LMRWindowLoadingView::instanceWindowLoadingView();
    m_loading->setParent(host);
    m_loading->show(loading.progress);
}

FormSubmit::FormSubmit(QObject* form, ShownByForm, Settle settle)
    : m_form(form), m_settle(std::move(settle)) {}

FormSubmit::Settle FormSubmit::enabling(platform::BarButtonItem* item) {
    // Held through a QPointer, so an item deleted before the answer is skipped instead of touched.
    return [item = QPointer<platform::BarButtonItem>(item)](LoadState) {
        if (item) item->setEnabled(true);
    };
}

void FormSubmit::end() const {
    if (m_loading) m_loading->hideAnimated();
    finish(LoadState::Idle);
}

void FormSubmit::end(const requests::Error& error) const {
    // A refusal's message as it stands; the failure text where it gives none.
    if (m_loading) m_loading->hideFailure(error.text(m_loadingFailure));
    // A damaged reply was an answer too.
    finish(error.kind == requests::Error::Failed ? LoadState::Failed : LoadState::Idle);
}

void FormSubmit::finish(LoadState status) const {
    if (m_indicator) platform::StatusBar::shared().setNetworkActivityIndicatorVisible(false);
    if (m_form && m_settle) m_settle(status);
}

QWidget* FormSubmit::over() const {
    if (!m_form) return nullptr;
    if (auto* screen = qobject_cast<platform::ViewController*>(m_form.data())) return screen->view();
    return qobject_cast<QWidget*>(m_form.data());
}

requests::Failed FormSubmit::failed(std::function<void(const requests::Error&)> then) const {
    // Captures a copy of this submit, so the callback keeps the form and overlay pointers after
    // the original is gone.
    return [submit = *this, then = std::move(then)](const requests::Error& error) {
        submit.end(error);
        if (then) then(error);
    };
}

requests::Failed FormSubmit::failed(const QLoggingCategory& (*log)(), const char* what,
                                    std::function<void(const requests::Error&)> then) const {
    return failed([log, what, then = std::move(then)](const requests::Error& error) {
        // Refusals are the server's answer and are not logged; only a request that got no answer
        // logs its cause.
        if (!error.refused()) qCInfo(log) << what << error.cause.description;
        if (then) then(error);
    });
}

requests::Failed FormSubmit::failed(const QLoggingCategory& (*log)(), const char* what,
                                    const QString& otherwise) const {
    return failed(log, what, [submit = *this, otherwise](const requests::Error& error) {
        // over() is checked when the failure arrives, so no alert shows once the form has gone.
        if (QWidget* over = submit.over()) okAlert(error.text(otherwise), over);
    });
}

} // namespace shell
