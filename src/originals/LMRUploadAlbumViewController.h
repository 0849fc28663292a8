#pragma once

#include "platform/ui/ViewController.h"

#include <QPointer>

class LMRUploadAlbumCollectionView;
namespace originals {
class PictureGridForm;
}
namespace platform {
class BarButtonItem;
class Label;
class ScrollView;
class Stepper;
class TextView;
} // namespace platform

// "上传原创画集": a text, four to nine pictures and a number from 0 to 3. The
// form is all there is: "上传" becomes available with a text and more than
// three pictures, and sends nothing.
class LMRUploadAlbumViewController : public platform::ViewController {
    Q_OBJECT
public:
    // What the content adds to the grid after a change of the pictures.
    static constexpr double kBelowGrid = 240;
    static constexpr int kMinimumPictures = 4;

    explicit LMRUploadAlbumViewController(QObject* parent = nullptr);

    platform::TextView* textView() const { return m_textView; }
    LMRUploadAlbumCollectionView* uploadAlbumCollectionView() const { return m_grid; }
    platform::Stepper* stepper() const { return m_stepper; }
    platform::Label* albumCount() const { return m_albumCount; }
    platform::BarButtonItem* rightItem() const { return m_rightItem; }
    double albumViewConstraintHeight() const;
    double contentViewConstraintHeight() const;

    void uploadTap();
    void changeText();
    void valueChanged();
    // The answer to an alert this screen is the delegate of: the first button
    // pops the screen 0.1 s later.
    void alertViewClickedButtonAtIndex(int index);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void gridChanged();
    void layoutContent();

    QPointer<platform::BarButtonItem> m_rightItem;
    platform::ScrollView* m_scroll = nullptr;
    platform::TextView* m_textView = nullptr;
    platform::Label* m_albumLabel = nullptr;
    platform::Label* m_countLabel = nullptr;
    platform::Label* m_desLabel = nullptr;
    platform::Label* m_albumCount = nullptr;
    platform::Stepper* m_stepper = nullptr;
    LMRUploadAlbumCollectionView* m_grid = nullptr;
    originals::PictureGridForm* m_form = nullptr;
};
