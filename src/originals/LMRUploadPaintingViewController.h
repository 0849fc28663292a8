#pragma once

#include "platform/ui/ViewController.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QVariantMap>

namespace platform {
class BarButtonItem;
class ImagePickerController;
class ImageView;
class ScrollView;
class TextView;
class View;
struct PickedMedia;
} // namespace platform

// A painter publishes one painting with a text: the picture at the screen's
// width above the text, another picture by tapping it, and "上传" sending both
// in one protected multipart write.
class LMRUploadPaintingViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr int kBottomViewHeight = 160;

    explicit LMRUploadPaintingViewController(QObject* parent = nullptr);

    // JPEG bytes of the picture, set before the view loads.
    QByteArray imageData() const { return m_imageData; }
    void setImageData(const QByteArray& imageData) { m_imageData = imageData; }

    platform::BarButtonItem* rightItem() const { return m_rightItem; }
    platform::TextView* textView() const { return m_textView; }
    platform::ImageView* paintImage() const { return m_paintImage; }
    int paintImageHeight() const { return m_previewHeight; }
    int contentHeight() const { return m_previewHeight + kBottomViewHeight; }
    platform::ScrollView* scrollView() const { return m_scrollView; }
    // What the keyboard covers of the form while it shows (0 otherwise).
    int keyboardRoom() const;

    void uploadTap();
    void paintingTap();
    void didTapAnyWhere();
    void changeText();
    void didFinishPicking(platform::ImagePickerController* picker, const platform::PickedMedia& media);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void showPicture(const QImage& picture);
    void layoutContent();
    void keyboardWillShowHide(const QVariantMap& userInfo, bool showing);

    QByteArray m_imageData;
    int m_previewHeight = 0;
    QPointer<platform::BarButtonItem> m_rightItem;
    platform::ScrollView* m_scrollView = nullptr;
    platform::ImageView* m_paintImage = nullptr;
    platform::View* m_bottomView = nullptr;
    platform::TextView* m_textView = nullptr;
    QPointer<platform::ImagePickerController> m_picker;
};
