/*
 * Declares the painter-application screen, whose apply button needs a text, a phone number and at
 * least kMinimumPictures pictures in the upload grid. The widgets are exposed read-only. The two
 * heights are read from the layout form and are zero before the view has loaded.
 */
#pragma once

#include "platform/ui/ViewController.h"

#include <QImage>
#include <QList>
#include <QPointer>

class LMRUploadAlbumCollectionView;
namespace originals {
class PictureGridForm;
}
namespace platform {
class BarButtonItem;
class Label;
class ScrollView;
class TextField;
class TextView;
} // namespace platform

// "申请画师资格": a text, a phone number and four to nine sample pictures sent
// in one protected multipart write.
class LMRApplyPaintingViewController : public platform::ViewController {
    Q_OBJECT
public:
    // Fewest grid pictures for which changeText enables the apply button.
    static constexpr int kMinimumPictures = 4;

    explicit LMRApplyPaintingViewController(QObject* parent = nullptr);

    platform::TextView* textView() const { return m_textView; }
    platform::TextField* phoneTextField() const { return m_phone; }
    LMRUploadAlbumCollectionView* collectionView() const { return m_grid; }
    platform::BarButtonItem* rightItem() const { return m_rightItem; }
    // Both heights are the layout form's figures, 0 until viewDidLoad has built it.
    double albumViewConstraintHeight() const;
    double contentViewConstraintHeight() const;

    void applyTap();
    void changeText();
    void didTapAnywhere();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void setUI();
    void gridChanged();
    void layoutContent();

    // A QPointer, so it reads null once the item is deleted; changeText tests it before use.
    QPointer<platform::BarButtonItem> m_rightItem;
    platform::ScrollView* m_scroll = nullptr;
    platform::Label* m_applyLabel = nullptr;
    platform::Label* m_phoneLabel = nullptr;
    platform::Label* m_countLabel = nullptr;
    platform::TextView* m_textView = nullptr;
    platform::TextField* m_phone = nullptr;
    LMRUploadAlbumCollectionView* m_grid = nullptr;
    // Created in setUI. viewWillAppear, viewWillDisappear and gridChanged use it unchecked, so
    // they rely on viewDidLoad having run first.
    originals::PictureGridForm* m_form = nullptr;
};
