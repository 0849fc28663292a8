#pragma once

#include "AttachableView.h"
#include "platform/ui/Label.h"

#include <QPointer>

enum LMRTipType { LMRTipTypeSuccess = 1, LMRTipTypeFailure = 2, LMRTipTypePlain = 3 };

// A coloured tip in the middle of the screen: it pops in, stays 1.4 s, pops
// out and removes itself (about 2.1 s in all). Make it with the view it
// belongs to (or add it to one at once); nothing else is called on it. It
// does not take touches.
class LMRTipView : public AttachableView {
    Q_OBJECT
public:
    // How long a tip stays in full view: what a text the user is meant to
    // read is given at the least.
    static constexpr int kStayMs = 1400;

    // Success green, failure red, any other type black. The pop-in has started
    // when this returns.
    LMRTipView(const QString& content, int type, QWidget* parent = nullptr);

    QString content() const { return m_label->text(); }
    int type() const { return m_type; }
    static QColor colorForType(int type);
    platform::Label* label() const { return m_label; }

private:
    void showTip();
    void hideTip();

    QPointer<platform::Label> m_label;
    int m_type;
};
