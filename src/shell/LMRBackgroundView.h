#pragma once

#include <QWidget>

// A plain background view to lay other views out on: it draws nothing of its
// own, so whatever lies behind it shows through.
class LMRBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit LMRBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
