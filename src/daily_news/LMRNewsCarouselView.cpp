/*
 * Builds a rounded, clipped card that shows one carousel slide's cover over a stretched shadow
 * image, and routes taps on it. setModel rebuilds the card's children from scratch on every call,
 * so it can be called again with another slide. A tap recognizer on the picture calls
 * tapImageView, which hands the slide to the shared carousel opener or, when there is no slide,
 * runs the callback given through setEmptyTapped.
 */
#include "LMRNewsCarouselView.h"

#include "core/LMRNewsCarouselModel.h"
#include "platform/base/Images.h"
#include "platform/ui/GestureRecognizer.h"
#include "shell/Function.h"
#include "shell/LMRCarouselView.h"
#include "shell/Palette.h"

LMRNewsCarouselView::LMRNewsCarouselView(const QRect& frame, QWidget* parent) : platform::View(parent) {
    setGeometry(frame);
    setBackgroundColor(Qt::transparent);
    setCornerRadius(6);
    setClipsToBounds(true);
}

void LMRNewsCarouselView::setModel(const std::shared_ptr<LMRNewsCarouselModel>& model) {
    m_model = model;
    // Deleting every direct child keeps repeated setModel calls from stacking old pictures and
    // shadows; the old QPointers turn null as their views go.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    const QRect b = rect();
    m_picture = new platform::ImageView(this);
    // The picture is 10 px shorter than the card, and the shadow is 2 px wider on each side and 8
    // px short, so the shadow's lower edge shows below the picture.
    m_picture->setGeometry(b.x(), b.y(), b.width(), b.height() - 10);
    m_picture->setBackgroundColor(palette::PictureLoading);
    m_picture->setCornerRadius(6);
    m_picture->setContentMode(platform::ImageView::ContentMode::AspectFill);
    if (model) m_picture->setImageWithURL(QUrl(model->coverImage));
    m_shadow = new platform::ImageView(this);
    m_shadow->setGeometry(b.x() - 2, b.y(), b.width() + 4, b.height() - 8);
    m_shadow->setImage(platform::Images::named(QStringLiteral("newsCarousel-shadow")));
    m_shadow->setContentMode(platform::ImageView::ContentMode::ScaleToFill);
    m_shadow->show();
    m_picture->show();
    // The shadow is created after the picture and would draw over it; raising puts the picture
    // back on top.
    m_picture->raise();
    auto* tap = new platform::TapGestureRecognizer([this](platform::GestureRecognizer*) { tapImageView(); });
    tap->addToView(m_picture);
}

void LMRNewsCarouselView::tapImageView() {
    // With no slide, a tap runs the owner's callback if one was set and otherwise does nothing.
    if (!m_model) {
        if (m_emptyTapped) m_emptyTapped();
        return;
    }
    LMRCarouselView::NewsCarouselItem item;
    item.type = m_model->type;
    item.pid = m_model->pid;
    item.aid = m_model->aid;
    item.url = m_model->url;
    item.coverImage = m_model->coverImage;
    LMRCarouselView::openNewsCarouselItem(item, Function::viewController(this));
}
