/*
 * Declares the themes grid, its card cell and its two-column layout; the grid is its own data
 * source and delegate and keeps its themes, load state and footer in a ListHost.
 */
#pragma once

#include "LMRTagsModel.h"
#include "core/LMRConstant.h"
#include "platform/ui/CollectionView.h"
#include "shell/ListHost.h"
#include "shell/PictureSearchBar.h"

#include <QList>

namespace platform {
class ImageView;
class Label;
} // namespace platform

// Two cards a line, sized from the screen's width.
class LMRTagsListCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMRTagsListCollectionViewFlowLayout();
};

// One theme: its cover, its name and, for a sign-in theme while nobody is
// signed in, the lock badge.
class LMRTagsListCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr const char* ReuseIdentifier = "tagsListCVCell";

    explicit LMRTagsListCollectionViewCell(QWidget* parent = nullptr);

    LMRTagsModelPtr tagsModel() const { return m_tagsModel; }
    void setTagsModel(const LMRTagsModelPtr& model);
    platform::ImageView* coverImage() const { return m_coverImage; }
    platform::Label* nameLabel() const { return m_nameLabel; }
    platform::ImageView* lock() const { return m_lock; }

    void setHighlighted(bool highlighted) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    LMRTagsModelPtr m_tagsModel;
    platform::ImageView* m_coverImage;
    platform::Label* m_nameLabel;
    platform::ImageView* m_lock;
};

// The themes grid: the cached themes at once, then those of the service.
// Its header holds a search bar over all albums.
class LMRTagsListCollectionView : public platform::CollectionView,
                                  public platform::CollectionViewDataSource,
                                  public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr const char* HeaderIdentifier = "tagsHeader";
    static constexpr const char* FooterIdentifier = "tagsLoadingFooter";

    explicit LMRTagsListCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;
    using platform::ListViewBase::numberOfItemsInSection;

    QList<LMRTagsModelPtr> tagsData() const { return m_tags.items(); }
    // Replaces the themes without a request; the caller redraws, as the themes screen does with
    // reloadData.
    void setTagsData(const QList<LMRTagsModelPtr>& tags) { m_tags.setItems(tags); }
    LoadState requestStatus() const { return m_tags.status(); }
    // Not const: the first call makes the bar.
    PictureSearchBar* searchBar();

    void loadTags();
    // Pushes a search screen for the bar's text.
    void searchBarSearchButtonClicked();

    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

protected:
    void layoutSubviews() override;
    // Turns taps into ending the bar's editing while the keyboard is up.
    void pressEnded(const QPointF& point, bool tap) override;

private:
    void showSignInAlert();
    void presentSignIn();

    // Holds the themes, their load state, cache key and footer; every count and item read goes
    // through it.
    shell::ListHost<LMRTagsModel> m_tags;
    // Null until searchBar() first runs; QPointer turns it null again if the bar is deleted.
    QPointer<PictureSearchBar> m_searchBar;
    // True between the keyboard's will-show and will-hide notifications.
    bool m_tapEndsEditing = false;
    // Cleared by the first layout while visible, once that layout has scrolled the header mostly
    // away.
    bool m_firstLayout = true;
};
