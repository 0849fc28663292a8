#pragma once

#include "platform/View.h"

class QLabel;

enum LMRTipType { LMRTipTypeSuccess = 1, LMRTipTypeFailure = 2, LMRTipTypePlain = 3 };

// A transient coloured tip: green for success, red for failure, black
// otherwise. It pops in as soon as it is made, over the parent it is made
// with (one made without a parent is shown once the caller adds it). It
// stays 1.4 s, pops out and removes itself.
class LMRTipView : public platform::View {
    Q_OBJECT
public:
    LMRTipView(const QString& content, int type, QWidget* parent = nullptr);

    QString content() const;
    int type() const { return m_type; }

private:
    void showTip();
    void hideTip();

    QLabel* m_label;
    int m_type;
};
