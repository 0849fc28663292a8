#pragma once

#include "platform/ui/CollectionView.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"

#include <QPointer>
#include <QStringList>

class PictureSearchBar;
namespace platform {
class Label;
}

// Cells of the hot tags' two columns.
class LMROriginalTagCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit LMROriginalTagCollectionViewCell(QWidget* parent = nullptr);
    platform::Label* tagLabel = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};
class LMROriginalTagCollectionViewRightCell : public LMROriginalTagCollectionViewCell {
    Q_OBJECT
public:
    explicit LMROriginalTagCollectionViewRightCell(QWidget* parent = nullptr);
};

// Two columns of tags, a header of W × 49 for the search bar, a footer W × 50.
class LMROriginalTagCollectionFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMROriginalTagCollectionFlowLayout();
};

// The server's hot tags in two columns under a search bar; a tag or a search
// opens the tag's paintings.
class LMROriginalTagCollectionView : public platform::CollectionView,
                                     public platform::CollectionViewDataSource,
                                     public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    explicit LMROriginalTagCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    QStringList tags() const { return m_tags; }
    LoadState requestStatus() const { return m_status; }
    bool noMore() const { return m_noMore; }
    PictureSearchBar* searchBar() const { return m_searchBar; }
    // While set (until the tags screen has appeared) every layout keeps the
    // search bar scrolled out of sight.
    void setIsFirstTimeViewDidLayoutSubviews(bool first) { m_firstLayout = first; }
    bool isFirstTimeViewDidLayoutSubviews() const { return m_firstLayout; }

    void searchBarSearchButtonClicked();
    void openTag(const QString& tag);
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

protected:
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;
    void layoutSubviews() override;
    void pressEnded(const QPointF& point, bool tap) override;

private:
    void loadPage();
    void showFooterState();

    QStringList m_tags;
    LoadState m_status = LoadState::Idle;
    bool m_noMore = false;
    bool m_firstLayout = true;
    bool m_tapEndsEditing = false;
    PictureSearchBar* m_searchBar = nullptr;
    QPointer<LMRLoadingFooterCollectionReusableView> m_footerView;
    shell::LoadFailureNotice m_failure;
};
