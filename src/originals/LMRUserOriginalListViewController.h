/*
 * Declares the painter's works screen, a view controller that is both the data source and the
 * delegate of its own collection view. Apart from the uid, its state lives in the ListHost: the
 * items, load status, no-more flag, refresh control and footer. The accessors expose that state
 * read-only. loadPage and controlEventValueChanged forward straight to the host.
 */
#pragma once

#include "OriginalsRecords.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ViewController.h"
#include "shell/LMRLoadingFooterCollectionReusableView.h"
#include "shell/ListHost.h"

#include <QPointer>

namespace platform {
class RefreshControl;
}

// "Ta的画作": one painter's paintings, two to a line, paged while scrolled and
// reloaded when pulled; loaded once, when the screen is built.
class LMRUserOriginalListViewController : public platform::ViewController,
                                          public platform::CollectionViewDataSource,
                                          public platform::CollectionViewDelegate {
    Q_OBJECT
public:
    explicit LMRUserOriginalListViewController(QObject* parent = nullptr);

    const core::UserId& uid() const { return m_uid; }
    // Setting the uid does not reload anything, so it takes effect on the next page request.
    void setUid(const core::UserId& uid) { m_uid = uid; }

    // Stays null until viewDidLoad has run.
    platform::CollectionView* userOriginal() const { return m_grid; }
    QList<LMRUserOriginalModelPtr> originalArr() const { return m_rows.items(); }
    LoadState requestStatus() const { return m_rows.status(); }
    bool noMore() const { return m_rows.noMore(); }
    platform::RefreshControl* refreshControl() const { return m_rows.refreshControl(); }
    // Yields null when no footer has been dequeued yet or the stored view is of another type.
    LMRLoadingFooterCollectionReusableView* footerView() const {
        return qobject_cast<LMRLoadingFooterCollectionReusableView*>(m_rows.footer());
    }

    void loadPage(bool more);
    void controlEventValueChanged();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    int numberOfItemsInSection(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItemAtIndexPath(platform::CollectionView* collectionView,
                                                         const platform::IndexPath& indexPath) override;
    platform::CollectionReusableView*
    viewForSupplementaryElement(platform::CollectionView* collectionView, platform::ElementKind kind,
                                const platform::IndexPath& indexPath) override;
    std::optional<QMarginsF> insetForSectionAtIndex(platform::CollectionView* collectionView,
                                                    int section) override;
    void didSelectItemAtIndexPath(platform::CollectionView* collectionView,
                                  const platform::IndexPath& indexPath) override;

private:
    core::UserId m_uid;
    // A QPointer, so it reads null once the grid is destroyed; the pageDone closure and
    // viewDidLayoutSubviews rely on that check.
    QPointer<platform::CollectionView> m_grid;
    // Owns the loaded records and the paging state of the grid.
    shell::ListHost<LMRUserOriginalModel> m_rows;
};
