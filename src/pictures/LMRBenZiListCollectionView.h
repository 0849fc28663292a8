#pragma once

#include "LMRSearchResultListCollectionView.h"
#include "shell/KVLImageViewController.h"

namespace platform {
class Button;
class ImageView;
class Label;
class TapGestureRecognizer;
} // namespace platform

class LMRBenZiCollectionViewFL : public platform::CollectionViewFlowLayout {
public:
    LMRBenZiCollectionViewFL();
};

// An artbook: cover (tap: zoomed viewer), title and the button that shows the
// extraction-code sheet.
class LMRBenZiCollectionViewCell : public platform::CollectionViewCell,
                                   public KVLImageViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr const char* ReuseIdentifier = "lmrCell";

    explicit LMRBenZiCollectionViewCell(QWidget* parent = nullptr);

    LMRSearchResultListModelPtr model() const { return m_model; }
    void setModel(const LMRSearchResultListModelPtr& model);
    platform::ImageView* coverImage() const { return m_coverImage; }
    platform::Label* titleLabel() const { return m_titleLabel; }
    platform::Button* downloadButton() const { return m_downloadButton; }
    bool coverTakesTaps() const { return m_coverTap != nullptr; }

    void downloadTap();
    void tapDownload(const QImage& image) override;
    void coverViewTap();
    // The sheet's title for an artbook.
    static QString extractionCodeTitle(const LMRSearchResultListModel& model);
    // Copies the code, then opens the link when it is a web address.
    void copyCodeAndOpenLink();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LMRSearchResultListModelPtr m_model;
    platform::ImageView* m_coverImage;
    platform::Label* m_titleLabel;
    platform::Button* m_downloadButton;
    platform::TapGestureRecognizer* m_coverTap = nullptr;
};

// The artbook list of a collection theme or of a search started from one.
class LMRBenZiListCollectionView : public LMRSearchResultListCollectionView {
    Q_OBJECT
public:
    explicit LMRBenZiListCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    int listType() const { return m_listType; }
    void setListType(int type) { m_listType = type; }

    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    // A tap on a card does nothing: the cover and the button take theirs.
    void didSelectItemAtIndexPath(platform::CollectionView*, const platform::IndexPath&) override {}

protected:
    void configureSearchScreen(LMRSearchTagViewController* screen) override;

private:
    int m_listType = 0;
};
