#include "FormSubmit.h"

#include "UiKit.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ViewController.h"

#include <QWidget>

namespace shell {

FormSubmit::FormSubmit(QObject* form, Settle settle) : m_form(form), m_settle(std::move(settle)) {
    platform::StatusBar::shared().setNetworkActivityIndicatorVisible(true);
}

void FormSubmit::end(LoadState status) const {
    platform::StatusBar::shared().setNetworkActivityIndicatorVisible(false);
    if (m_form && m_settle) m_settle(status);
}

QWidget* FormSubmit::over() const {
    if (!m_form) return nullptr;
    if (auto* screen = qobject_cast<platform::ViewController*>(m_form.data())) return screen->view();
    return qobject_cast<QWidget*>(m_form.data());
}

requests::Failed FormSubmit::failed(std::function<void(const requests::Error&)> then) const {
    return [submit = *this, then = std::move(then)](const requests::Error& error) {
        submit.end(error.refused() ? LoadState::Idle : LoadState::Failed);
        if (then) then(error);
    };
}

requests::Failed FormSubmit::failed(const QLoggingCategory& (*log)(), const char* what,
                                    const QString& otherwise) const {
    return failed([submit = *this, log, what, otherwise](const requests::Error& error) {
        if (!error.refused()) qCInfo(log) << what << error.cause.description;
        if (QWidget* over = submit.over()) okAlert(error.text(otherwise), over);
    });
}

} // namespace shell
