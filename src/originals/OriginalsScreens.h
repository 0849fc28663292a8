#pragma once

#include "LMROriginalPaintingCollectionView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"
#include "shell/CachedPage.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListPaging.h"

#include <QPointer>
#include <QStringList>

class PictureSearchBar;
namespace platform {
class Label;
}

// The paintings screen that the home-screen quick action opens: the feed under
// "画作", with the painter leaderboard ("排行") and the hot tags ("标签").
class LMROriginalPaintingViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMROriginalPaintingViewController(QObject* parent = nullptr);
    LMROriginalPaintingCollectionView* paintingCollectionView() const { return m_list; }
    void leaderboardTap();
    void tagTap();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMROriginalPaintingCollectionView> m_list;
};

// The feed as a page of another screen (the community tab's "画作").
class LMROriginalPaintingPageViewController : public platform::ViewController, public shell::CachedPage {
    Q_OBJECT
public:
    explicit LMROriginalPaintingPageViewController(QObject* parent = nullptr);
    LMROriginalPaintingCollectionView* paintingCollectionView() const { return m_list; }
    void fetchPageDataByCache() override;

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMROriginalPaintingCollectionView> m_list;
};

// The paintings of one tag; the title is the tag with its marks.
class LMROriginalTagSearchViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMROriginalTagSearchViewController(QObject* parent = nullptr);
    QString keyword() const { return m_keyword; }
    void setKeyword(const QString& keyword) { m_keyword = keyword; }
    LMROriginalPaintingCollectionView* collectionView() const { return m_list; }

protected:
    void viewDidLoad() override;
    // Title and first page each time, so a keyword set while covered shows.
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QString m_keyword;
    QPointer<LMROriginalPaintingCollectionView> m_list;
};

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
};

// The hot tags screen, "#画作标签#".
class LMROriginalTagViewController : public platform::ViewController {
    Q_OBJECT
public:
    explicit LMROriginalTagViewController(QObject* parent = nullptr);
    LMROriginalTagCollectionView* collectionView() const { return m_grid; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMROriginalTagCollectionView> m_grid;
};
