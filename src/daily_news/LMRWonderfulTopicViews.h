#pragma once

#include "platform/CollectionView.h"
#include "platform/ImageView.h"
#include "platform/Label.h"

#include <QPointer>

// A topic of the two-column topic grids: its cover with the title on a dark
// band along the bottom.
class LMRWonderfulTopicCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr int kNameHeight = 24;
    explicit LMRWonderfulTopicCollectionViewCell(QWidget* parent = nullptr);

    platform::ImageView* coverImage() const { return m_coverImage; }
    platform::Label* nameLabel() const { return m_nameLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<platform::ImageView> m_coverImage;
    QPointer<platform::View> m_nameBand;
    QPointer<platform::Label> m_nameLabel;
};

// The topic grid's layout. Made from code it takes no values of its own; the
// lists that want the grid's set them from the screen's width.
class LMRWonderfulTopicCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMRWonderfulTopicCollectionViewFlowLayout() = default;
};
