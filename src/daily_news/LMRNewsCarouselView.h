#pragma once

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

#include <QPointer>
#include <memory>

class LMRNewsCarouselModel;

// A card showing one carousel slide over a soft shadow; a tap opens the slide
// as the carousels do.
class LMRNewsCarouselView : public platform::View {
    Q_OBJECT
public:
    explicit LMRNewsCarouselView(const QRect& frame, QWidget* parent = nullptr);

    std::shared_ptr<LMRNewsCarouselModel> model() const { return m_model; }
    void setModel(const std::shared_ptr<LMRNewsCarouselModel>& model);
    void tapImageView();

    platform::ImageView* pictureView() const { return m_picture; }
    platform::ImageView* shadowView() const { return m_shadow; }

private:
    std::shared_ptr<LMRNewsCarouselModel> m_model;
    QPointer<platform::ImageView> m_picture;
    QPointer<platform::ImageView> m_shadow;
};
