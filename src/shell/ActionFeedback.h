#pragma once

#include "core/RequestLayer.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class LMRWindowLoadingView;
class QWidget;

// What a screen shows of a request it sent: the request layers report how a
// request ended, and these show it.
namespace shell {

// How an action the user waits on ended: nothing when the server took it,
// else why not.
using Ended = std::function<void(const std::optional<requests::Error>& why)>;

// The window loading overlay of one action, on the key window; without one
// the action runs unseen.
class ActionOverlay {
public:
    struct Texts {
        QString progress;
        QString success;
        QString failure;
    };
    explicit ActionOverlay(Texts texts);
    // Ends with the success text, or, kept as long as a tip stays, the
    // server's reason for a refusal or the failure text.
    void end(const std::optional<requests::Error>& why);

    // Shows the overlay now and hands back the action's callback: it ends the
    // overlay, whatever became of the screen that started the action, then
    // runs `then`.
    static Ended over(Texts texts, Ended then = {});

private:
    Texts m_texts;
    QPointer<LMRWindowLoadingView> m_view;
};

// A failure callback that runs `then`, then says why in an alert with "确定":
// the server's reason for a refusal, else `otherwise`. The alert shows even
// when the screen that asked has gone (guard `then` for the screen's own
// steps).
std::function<void(const requests::Error& error)> alertFailure(const QString& otherwise,
                                                               std::function<void()> then = {});

// What a screen says when what it shows could not be loaded: the server's
// reason for a refusal, else "加载失败".
QString loadFailedText(const std::optional<requests::Error>& why = std::nullopt);
// Says it in the failure tip over the screen that holds `inside`; nothing
// when that screen has no view any more.
void tellLoadFailed(QWidget* inside, const std::optional<requests::Error>& why = std::nullopt);

} // namespace shell
