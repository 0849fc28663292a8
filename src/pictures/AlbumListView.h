#pragma once

#include "LMRPhotoListCollectionViewCell.h"
#include "LMRPhotoListModel.h"
#include "platform/ActivityIndicatorView.h"
#include "platform/Button.h"
#include "platform/CollectionView.h"
#include "platform/Label.h"
#include "shell/ListPaging.h"

#include <QList>
#include <QPointer>
#include <functional>

class SpringfoldWrapper;

namespace pictures {

// The album grid of the latest and recommended lists: album cards from
// /picture/special page by page, the load-more footer, pull-to-refresh with
// the bounce component, and a tap on a card opening the album viewer. Each
// list says where its albums are kept and what it sends besides the paging keys.
class AlbumListView : public platform::CollectionView,
                      public platform::CollectionViewDataSource,
                      public platform::CollectionViewDelegate,
                      public LMRPhotoListCollectionViewCellDelegate {
    Q_OBJECT
public:
    static constexpr char kFooterIdentifier[] = "FooterView";

    struct Settings {
        QString cellIdentifier;
        QString cacheKey;
        bool rawReplies = false;
        double timeout = 0; // seconds; 0: the client's default
        bool forgetUnlikedOnFirstPage = false;
        // Sent with every page besides the common parameters and paging keys.
        std::function<QVariantMap()> parameters;
    };

    ~AlbumListView() override;

    using platform::CollectionView::cellForItemAtIndexPath;

    // The cards shown.
    void reloadData(const QList<LMRPhotoListModelPtr>& albums);
    QList<LMRPhotoListModelPtr> dataArray() const { return m_dataArray; }
    // The first page (also the pull-to-refresh action) and the next one.
    void loadDataWithURL();
    void loadMoreData();
    // Ends the pull-to-refresh animation.
    void resetRefreshControl();

    // Footer states.
    void changeLoadStatusLoading();
    void changeLoadStatusDone();
    void changeLoadStatusFailure();
    void clickClearBtn();

    int loadStatus() const { return m_paging.status(); }
    bool noMore() const { return m_paging.noMore(); }
    SpringfoldWrapper* bounceWrapper() const;
    platform::ActivityIndicatorView* activityIndicatorView() const { return m_indicator; }
    platform::Label* infoLabel() const { return m_infoLabel; }
    platform::Label* errorLabel() const { return m_errorLabel; }
    platform::Button* clearBtn() const { return m_clearBtn; }

    // Cards do nothing more through their delegate.
    void tapLiked(LMRPhotoListCollectionViewCell* cell) override { Q_UNUSED(cell) }

protected:
    AlbumListView(Settings settings, platform::CollectionViewLayout* layout, QWidget* parent);
    // Data source, delegate and cells; insets; state 2; the bounce component.
    void setUp(const QMarginsF& insets);

    // The albums a next page appends to.
    virtual QList<LMRPhotoListModelPtr> heldAlbums() const { return m_dataArray; }
    // Keeps the albums after a load: shown, and saved under the cache key.
    virtual void keepAlbums(const QList<LMRPhotoListModelPtr>& albums);

    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ScrollView* scrollView) override;

private:
    shell::ListPaging::Request pageRequest(const QVariantMap& pagingKeys) const;
    platform::CollectionReusableView* footerView(const platform::IndexPath& indexPath);

    Settings m_settings;
    shell::ListPaging m_paging;
    QList<LMRPhotoListModelPtr> m_dataArray;
    QPointer<SpringfoldWrapper> m_bounceWrapper;
    QPointer<platform::ActivityIndicatorView> m_indicator;
    QPointer<platform::Label> m_infoLabel;
    QPointer<platform::Label> m_errorLabel;
    QPointer<platform::Button> m_clearBtn;
};

} // namespace pictures
