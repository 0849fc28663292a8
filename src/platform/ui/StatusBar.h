#pragma once

#include <QObject>

namespace platform {

// The phone's status bar: whether it shows and whether its text is dark
// (default) or light. The window draws no status bar of its own; screens set
// and read this state the way they would drive the phone's.
class StatusBar : public QObject {
    Q_OBJECT
public:
    enum class Style { Default, LightContent };

    static StatusBar& shared();

    bool isHidden() const { return m_hidden; }
    // `animated` slides the bar; here it only tells observers how it changed.
    void setHidden(bool hidden, bool animated = false);
    Style style() const { return m_style; }
    void setStyle(Style style);
    // The spinning network-activity sign.
    bool isNetworkActivityIndicatorVisible() const { return m_networkActivity; }
    void setNetworkActivityIndicatorVisible(bool visible);
    // Back to shown, default and no activity (between tests).
    void reset();

signals:
    void changed(bool animated);

private:
    StatusBar() = default;
    bool m_hidden = false;
    Style m_style = Style::Default;
    bool m_networkActivity = false;
};

// A screen with its own wish about the status bar while it is on top.
class StatusBarAppearance {
public:
    virtual ~StatusBarAppearance() = default;
    virtual bool prefersStatusBarHidden() const = 0;
};

} // namespace platform
