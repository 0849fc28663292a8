#pragma once

#include "XJPhoto.h"

#include <QWidget>

class QLabel;

// The caption bar under a page: the photo's caption in white on a dark strip.
class XJCaptionView : public QWidget {
    Q_OBJECT
public:
    explicit XJCaptionView(const XJPhoto::Ptr& photo, QWidget* parent = nullptr);
    XJPhoto::Ptr photo() const { return m_photo; }
    // The height the caption needs at `width`.
    QSize sizeThatFits(const QSize& size) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    XJPhoto::Ptr m_photo;
    QLabel* m_label;
};
