/*
 * Builds the latest list's header: a fixed-size carousel at the left and two stacked tiles filling
 * the rest of the width. Each tile opens its own screen when tapped. setCarousel hands the banner
 * models to the carousel as generic slides. resizeEvent places every child again from the current
 * width, so the tiles stretch while the carousel does not.
 */
#include "LMRPhotoListHeaderCollectionReusableView.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "shell/LMRCarouselView.h"
#include "shell/Palette.h"
#include "shell/Routes.h"

namespace {
constexpr int kHeaderMargin = 5;
constexpr int kTop = 8;

platform::View* tile(QWidget* parent, const QString& title, const QColor& color) {
    auto* view = new platform::View(parent);
    view->setBackgroundColor(color);
    view->setCornerRadius(4);
    auto* label = new platform::Label(title, view);
    label->setTextColor(Qt::white);
    label->setFont(palette::boldSystemFont(palette::TextSize::Subhead));
    label->setAlignment(Qt::AlignCenter);
    // resizeEvent finds the label again by this object name, since tile() returns only the
    // coloured view.
    label->setObjectName("tileTitle");
    return view;
}
} // namespace

LMRPhotoListHeaderCollectionReusableView::LMRPhotoListHeaderCollectionReusableView(QWidget* parent)
    : platform::CollectionReusableView(parent) {
    carouselView = new LMRCarouselView(this);
    hotView = tile(this, QStringLiteral("活动"), palette::Theme);
    guessView = tile(this, QStringLiteral("猜图"), palette::Guess);
    (new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) {
        hotTap();
    }))->addToView(hotView);
    (new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) {
        guessTap();
    }))->addToView(guessView);
}

void LMRPhotoListHeaderCollectionReusableView::resizeEvent(QResizeEvent* event) {
    platform::CollectionReusableView::resizeEvent(event);
    carouselView->setGeometry(kHeaderMargin, kTop, int(kCarouselWidth), int(kCarouselHeight));
    // For a 375-wide header: x = 5 + 240 + 5 = 250, w = 375 - 250 - 5 = 120, h = (145 - 5) / 2 =
    // 70. The tiles sit at y 8 and 83 and end at 153, level with the carousel's bottom.
    const int x = kHeaderMargin + int(kCarouselWidth) + kHeaderMargin;
    const int w = width() - x - kHeaderMargin;
    const int h = (int(kCarouselHeight) - kHeaderMargin) / 2;
    hotView->setGeometry(x, kTop, w, h);
    guessView->setGeometry(x, kTop + h + kHeaderMargin, w, h);
    for (platform::View* t : {hotView, guessView})
        t->findChild<QWidget*>("tileTitle")->setGeometry(t->rect());
}

void LMRPhotoListHeaderCollectionReusableView::setCarousel(const QList<LMRNewsCarouselModelPtr>& carousel) {
    m_carousel = carousel;
    // The item size is set again on every call, so the slides always match the carousel's own
    // geometry.
    carouselView->setItemSize(QSize(int(kCarouselWidth), int(kCarouselHeight)));
    QList<platform::CodablePtr> slides;
    for (const auto& slide : carousel)
        slides.append(slide);
    carouselView->carouseData(slides, LMRCarouselDataNews);
}

void LMRPhotoListHeaderCollectionReusableView::hotTap() {
    shell::routes::push(this, shell::routes::make(shell::routes::ActivityList{}));
}

void LMRPhotoListHeaderCollectionReusableView::guessTap() {
    shell::routes::push(this, shell::routes::make(shell::routes::GuessGame{}));
}
