#pragma once

#include "platform/base/ImageLoader.h"

#include <QColor>
#include <QImage>
#include <QUrl>
#include <QWidget>

namespace platform {

// A view that shows one picture, drawn by its content mode over its background
// colour, and that can load its picture by URL. Lists recycle these views: a new
// URL cancels the load of the previous one, so a late answer never shows the
// picture of another row.
class ImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };
    using Progress = ImageLoader::Progress;
    using Completion = std::function<void(const QImage& image, const ImageLoadError& error, const QUrl& url)>;

    explicit ImageView(QWidget* parent = nullptr);
    ~ImageView() override;

    QImage image() const { return m_image; }
    void setImage(const QImage& image);

    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);

    // Invalid (the default): nothing is painted behind the picture.
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);

    // Rounded corners cut the picture and the background; a border is drawn
    // inside the bounds, over the picture.
    qreal cornerRadius() const { return m_radius; }
    void setCornerRadius(qreal radius);
    qreal borderWidth() const { return m_borderWidth; }
    QColor borderColor() const { return m_borderColor; }
    void setBorder(qreal width, const QColor& color);

    // Shows `placeholder` at once, then the loaded picture; on failure the
    // placeholder stays. The completion comes at most once per call.
    void setImageWithURL(const QUrl& url, const QImage& placeholder = {}, Progress progress = {},
                         Completion completion = {});
    void cancelImageLoad();
    QUrl imageURL() const { return m_url; }
    bool isLoading() const { return m_token.isValid(); }

    // Where the picture lands in the view for the current mode, size and picture.
    QRectF imageRect() const;
    static QRectF imageRect(const QSizeF& image, const QSizeF& bounds, ContentMode mode);

    QSize sizeHint() const override;

signals:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    ContentMode m_mode = ContentMode::ScaleToFill;
    QColor m_background;
    qreal m_radius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
    QUrl m_url;
    ImageLoadToken m_token;
};

} // namespace platform
