#pragma once

#include "core/LMRNewsCarouselModel.h"
#include "platform/ui/CollectionView.h"

#include <QList>

class LMRCarouselView;

namespace platform {
class View;
} // namespace platform

// The latest list's header: the banners, and the tiles of the activity list
// and the guess game.
class LMRPhotoListHeaderCollectionReusableView : public platform::CollectionReusableView {
    Q_OBJECT
public:
    explicit LMRPhotoListHeaderCollectionReusableView(QWidget* parent = nullptr);

    static constexpr double kCarouselWidth = 240;
    static constexpr double kCarouselHeight = 145;

    LMRCarouselView* carouselView = nullptr;
    platform::View* hotView = nullptr;
    platform::View* guessView = nullptr;

    QList<LMRNewsCarouselModelPtr> carousel() const { return m_carousel; }
    void setCarousel(const QList<LMRNewsCarouselModelPtr>& carousel);

    void hotTap();
    void guessTap();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<LMRNewsCarouselModelPtr> m_carousel;
};
