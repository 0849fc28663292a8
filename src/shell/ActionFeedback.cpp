/*
 * Turns how a request ended into what the user sees: a loading overlay on the key window, an
 * alert, or a failure tip over a screen. The overlay is built first and ended later through the
 * callback that `over` hands back.
 */
#include "ActionFeedback.h"

#include "LMRTipView.h"
#include "LMRWindowLoadingView.h"
#include "UiKit.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace shell {

ActionOverlay::ActionOverlay(Texts texts) : m_texts(std::move(texts)) {
    platform::Window* window = platform::Window::keyWindow();
    // With no key window m_view stays null, so end() later does nothing.
    if (!window) return;
    m_view = LMRWindowLoadingView::instanceWindowLoadingView();
    m_view->setParent(window);
    m_view->show(m_texts.progress);
}

void ActionOverlay::end(const std::optional<requests::Error>& why) {
    if (!m_view) return;
    if (why)
        m_view->hideFailure(why->text(m_texts.failure));
    else
        m_view->hide(m_texts.success);
}

Ended ActionOverlay::over(Texts texts, Ended then) {
    // Shared so the overlay lives as long as the returned callback or any copy of it.
    auto overlay = std::make_shared<ActionOverlay>(std::move(texts));
    return [overlay, then = std::move(then)](const std::optional<requests::Error>& why) {
        // `then` runs first, while the overlay is still shown; the overlay ends after it.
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

QString loadFailedText(const std::optional<requests::Error>& why) {
    return why ? why->text(QStringLiteral("加载失败")) : QStringLiteral("加载失败");
}

void tellLoadFailed(QWidget* inside, const std::optional<requests::Error>& why) {
    if (!inside) return;
    platform::ViewController* screen = platform::ViewController::viewControllerOf(inside);
    // A screen whose view is not loaded, or no screen at all, puts the tip over `inside` itself.
    QWidget* over = screen && screen->isViewLoaded() ? screen->view() : inside;
    new LMRTipView(loadFailedText(why), LMRTipTypeFailure, over);
}

} // namespace shell
