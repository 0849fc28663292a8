#pragma once

#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QFont>
#include <QPointer>

namespace daily {
// A cover filling the cell, rounded, with a white title on a dark strip
// across its foot.
class CoverTitleCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    struct Look {
        int cornerRadius;
        QFont font;
        int stripHeight;
        int titleInset; // left and right of the title, inside the strip
    };
    CoverTitleCell(const Look& look, QWidget* parent);
    platform::ImageView* coverImage() const { return m_coverImage; }
    platform::Label* nameLabel() const { return m_nameLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    Look m_look;
    QPointer<platform::ImageView> m_coverImage;
    QPointer<platform::View> m_shade;
    QPointer<platform::Label> m_nameLabel;
};
} // namespace daily
