#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

namespace platform {
class ImagePickerController;
struct PickedMedia;
} // namespace platform
class LMRCommonLoadingView;

// Posts one picture with a text to the daily wall. The screen shows the
// picture across the screen's width (a new one can be picked by tapping it)
// and the text; "上传" sends them. A post the server took pops the screen; any
// other outcome keeps the text and the picture.
class LMRDailyUploadViewController : public platform::ViewController {
    Q_OBJECT
public:
    static const QString kPlaceholder;

    explicit LMRDailyUploadViewController(QObject* parent = nullptr);

    QByteArray imageData() const { return m_imageData; }
    void setImageData(const QByteArray& data) { m_imageData = data; }
    QString content() const { return m_content; }
    void setContent(const QString& content) { m_content = content; }
    // The type row is hidden: its choice is kept but never sent.
    int dailyType() const { return m_dailyType; }
    static int dailyTypeForTag(int tag);

    platform::TextView* textView() const { return m_textView; }
    platform::ImageView* imageView() const { return m_imageView; }
    double imageViewConstraintsHeight() const { return m_imageHeight; }
    platform::View* dailyBtnView() const { return m_dailyBtnView; }
    platform::Label* typeLab() const { return m_typeLab; }

    void uploadTap();
    void imageViewTap();
    void dailyTap(int tag);
    void imagePickerControllerDidFinishPicking(platform::ImagePickerController* picker,
                                               const platform::PickedMedia& media);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void showImage();

    QByteArray m_imageData;
    QString m_content;
    int m_dailyType = 0;
    double m_imageHeight = 0;
    QPointer<platform::ScrollView> m_scroll;
    QPointer<platform::TextView> m_textView;
    QPointer<platform::ImageView> m_imageView;
    QPointer<platform::View> m_dailyBtnView;
    QPointer<platform::Label> m_typeLab;
    QList<QPointer<platform::Button>> m_typeButtons;
};
