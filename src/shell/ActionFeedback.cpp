#include "ActionFeedback.h"

#include "LMRWindowLoadingView.h"
#include "UiKit.h"
#include "platform/ui/Window.h"

namespace shell {

ActionOverlay::ActionOverlay(Texts texts) : m_texts(std::move(texts)) {
    platform::Window* window = platform::Window::keyWindow();
    if (!window) return;
    m_view = LMRWindowLoadingView::instanceWindowLoadingView();
    m_view->setParent(window);
    m_view->show(m_texts.progress);
}

void ActionOverlay::end(const std::optional<requests::Error>& why) {
    if (m_view) m_view->hide(why ? why->text(m_texts.failure) : m_texts.success);
}

Ended ActionOverlay::over(Texts texts, Ended then) {
    auto overlay = std::make_shared<ActionOverlay>(std::move(texts));
    return [overlay, then = std::move(then)](const std::optional<requests::Error>& why) {
        if (then) then(why);
        overlay->end(why);
    };
}

std::function<void(const requests::Error&)> alertFailure(const QString& otherwise,
                                                         std::function<void()> then) {
    return [otherwise, then = std::move(then)](const requests::Error& error) {
        if (then) then();
        okAlert(error.text(otherwise), nullptr);
    };
}

} // namespace shell
