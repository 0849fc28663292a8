#pragma once

#include "OriginalsRecords.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"

#include <QPointer>

class LMROriginalMoreSubCollectionView;
class LMROriginalSingleCollectionView;
namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform

// A row of the albums list: a voucher picture beside a 3 × 3 grid of tiles.
// The albums list is a placeholder: its rows show no data.
class LMROriginalMoreCollectionViewCell : public platform::CollectionViewCell {
    Q_OBJECT
public:
    explicit LMROriginalMoreCollectionViewCell(QWidget* parent = nullptr);
    platform::ImageView* paintVoucherImage = nullptr;
    platform::Label* dateLabel = nullptr;
    platform::View* likedView = nullptr;
    platform::ImageView* likedImageView = nullptr;
    platform::Label* likedCountLabel = nullptr;
    LMROriginalMoreSubCollectionView* originalMoreSubCollectionView = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

class LMROriginalMoreCollectionViewFlowLayout : public platform::CollectionViewFlowLayout {
public:
    LMROriginalMoreCollectionViewFlowLayout();
};

// The signed-in painter's albums: always ten placeholder rows. It loads only
// when pulled or scrolled, keeps what it loads under KeyUserOriginalMoreList,
// and its footer stays still while fewer than 20 records are held.
class LMROriginalMoreCollectionView : public platform::CollectionView,
                                      public platform::CollectionViewDataSource,
                                      public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    static constexpr int kRows = 10;
    static constexpr int kFullPage = 20;
    static constexpr char kCellIdentifier[] = "LMROriginalMoreCollectionViewCell";
    static constexpr char kFooterIdentifier[] = "LMRLoadingFooterCollectionReusableView";

    explicit LMROriginalMoreCollectionView(QWidget* parent = nullptr);
    using platform::CollectionView::cellForItemAtIndexPath;

    void fetchPageDataByCache();
    void loadPage(bool more);

    QList<LMRUserOriginalModelPtr> originalMoreArray() const { return m_rows.items(); }
    LoadState requestStatus() const { return m_rows.status(); }
    bool noMore() const { return m_rows.noMore(); }
    LMRLoadingFooterCollectionReusableView* footerView() const {
        return qobject_cast<LMRLoadingFooterCollectionReusableView*>(m_rows.footer());
    }

protected:
    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QSizeF> sizeForItemAtIndexPath(platform::CollectionView* collectionView,
                                                 const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;

private:
    shell::ListHost<LMRUserOriginalModel> m_rows;
};

// "我的画作": the signed-in painter's paintings grid and albums list under
// two tab buttons; every appearance shows the cached paintings.
class LMRPainterOriginalViewController : public platform::ViewController {
    Q_OBJECT
public:
    static constexpr char kNoPaintings[] = "赶快上传你的精彩画作吧";
    static constexpr char kNoAlbums[] = "赶快上传你的精彩画集吧";
    static constexpr int kTabHeight = 44;

    explicit LMRPainterOriginalViewController(QObject* parent = nullptr);

    LMROriginalSingleCollectionView* originalSingleCollectionView() const { return m_single; }
    LMROriginalMoreCollectionView* originalMoreCollectionView() const { return m_more; }
    platform::Label* noOriginalLable() const { return m_noOriginalLable; }
    platform::Button* paintingImageBtn() const { return m_paintingBtn; }
    platform::Button* albumImageBtn() const { return m_albumBtn; }

    void paintingTap() { toggleType(0); }
    void albumTap() { toggleType(1); }
    // 0 the paintings, 1 the albums; any other value does nothing.
    void toggleType(int type);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    QPointer<LMROriginalSingleCollectionView> m_single;
    QPointer<LMROriginalMoreCollectionView> m_more;
    platform::Label* m_noOriginalLable = nullptr;
    platform::Button* m_paintingBtn = nullptr;
    platform::Button* m_albumBtn = nullptr;
};
