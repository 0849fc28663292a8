#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <functional>
#include <memory>

class LMRNewsCarouselModel;

// A card showing one carousel slide over a soft shadow; a tap opens the slide
// as the carousels do, or, on a card without a slide, runs what its owner
// gave for that.
class LMRNewsCarouselView : public platform::View {
    Q_OBJECT
public:
    explicit LMRNewsCarouselView(const QRect& frame, QWidget* parent = nullptr);

    std::shared_ptr<LMRNewsCarouselModel> model() const { return m_model; }
    void setModel(const std::shared_ptr<LMRNewsCarouselModel>& model);
    void tapImageView();
    void setEmptyTapped(std::function<void()> tapped) { m_emptyTapped = std::move(tapped); }

    platform::ImageView* pictureView() const { return m_picture; }
    platform::ImageView* shadowView() const { return m_shadow; }

private:
    std::shared_ptr<LMRNewsCarouselModel> m_model;
    QPointer<platform::ImageView> m_picture;
    QPointer<platform::ImageView> m_shadow;
    std::function<void()> m_emptyTapped;
};
